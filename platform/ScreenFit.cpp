// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ScreenFit.h"

#include <QApplication>
#include <QGroupBox>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {
// The new scroll value that brings [start, start + length) into a view of the given length; a
// part longer than the view shows its beginning.
int Place(int value, int start, int length, int view) {
    const int margin = length + 16 <= view ? 8 : 0;
    start -= margin;
    length += 2 * margin;
    if (length > view || start < value)
        return start;
    if (start + length > value + view)
        return start + length - view;
    return value;
}

void BringIntoView(QScrollArea* area, QWidget* control) {
    if (!control || !area->widget() || !area->widget()->isAncestorOf(control))
        return;
    const QRect r(control->mapTo(area->widget(), QPoint(0, 0)), control->size());
    const QSize view = area->viewport()->size();
    area->horizontalScrollBar()->setValue(
        Place(area->horizontalScrollBar()->value(), r.left(), r.width(), view.width()));
    area->verticalScrollBar()->setValue(
        Place(area->verticalScrollBar()->value(), r.top(), r.height(), view.height()));
}
} // namespace

QMargins FrameMargins(QWidget* window) {
    // A top-level window's id is its platform window: made here if it does not exist yet.
    (void)window->winId();
    const QRect inner = window->geometry();
    const QRect outer = window->frameGeometry();
    QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                   outer.right() - inner.right(), outer.bottom() - inner.bottom());
    if (frame.isNull() && !(window->windowFlags() & Qt::FramelessWindowHint)) {
        QStyle* style = window->style();
        const int edge = style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, window);
        // Window managers draw title bars taller than the style's own: keep room for one of
        // them, so that a window does not run past the screen's bottom until its frame is known.
        const int title =
            std::max(32, style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window));
        frame = QMargins(edge, title, edge, edge);
    }
    return frame;
}

QSize RoomOnScreen(QWidget* window) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    return screen->availableGeometry().size().shrunkBy(FrameMargins(window));
}

QPoint PlaceBeside(const QRect& owner, const QSize& size, const QRect& available) {
    const int rightRoom = available.right() - owner.right();
    const int leftRoom = owner.left() - available.left();
    int x;
    if (size.width() <= rightRoom)
        x = owner.right() + 1;
    else if (size.width() <= leftRoom)
        x = owner.left() - size.width();
    else if (rightRoom >= leftRoom)
        x = available.right() + 1 - size.width();
    else
        x = available.left();
    // Inside the area; a window wider than the area keeps its left edge (and title) on it.
    x = std::max(std::min(x, available.right() + 1 - size.width()), available.left());
    const int y =
        std::max(std::min(owner.top(), available.bottom() + 1 - size.height()), available.top());
    return {x, y};
}

namespace {
constexpr char kDesignedGeometry[] = "quirzaDesignedGeometry";
constexpr char kDesignedMin[] = "quirzaDesignedMinimumSize";
constexpr char kDesignedMax[] = "quirzaDesignedMaximumSize";
constexpr char kDesignedFont[] = "quirzaDesignedFont";
constexpr char kFitsText[] = "quirzaFitsText";

int Scaled(int v, double factor) {
    return int(std::lround(v * factor));
}

QSize ScaledSize(const QSize& s, double factor) {
    return QSize(s.width() >= QWIDGETSIZE_MAX ? QWIDGETSIZE_MAX : Scaled(s.width(), factor),
                 s.height() >= QWIDGETSIZE_MAX ? QWIDGETSIZE_MAX : Scaled(s.height(), factor));
}

void ScaleFont(QWidget* w, double factor, bool always) {
    if (!always && !w->testAttribute(Qt::WA_SetFont) && !w->property(kDesignedFont).isValid())
        return;
    if (!w->property(kDesignedFont).isValid())
        w->setProperty(kDesignedFont, w->font());
    QFont font = w->property(kDesignedFont).value<QFont>();
    if (factor != 1) {
        if (font.pixelSize() > 0)
            font.setPointSizeF(font.pixelSize() * factor * 72.0 / w->logicalDpiY());
        else if (font.pointSizeF() > 0)
            font.setPointSizeF(font.pointSizeF() * factor);
    }
    w->setFont(font);
}

bool PlacedByLayout(QWidget* w) {
    const QWidget* parent = w->parentWidget();
    return parent && parent->layout() && parent->layout()->indexOf(w) >= 0;
}

// Plain containers hold controls the form placed; any other widget places its own parts.
bool IsContainer(const QWidget* w) {
    return qobject_cast<const QGroupBox*>(w) || w->metaObject() == &QWidget::staticMetaObject ||
           w->metaObject() == &QFrame::staticMetaObject;
}

void ScaleGeometry(QWidget* w, double factor) {
    if (!w->property(kDesignedGeometry).isValid()) {
        w->setProperty(kDesignedGeometry, w->geometry());
        w->setProperty(kDesignedMin, w->minimumSize());
        w->setProperty(kDesignedMax, w->maximumSize());
    }
    const QRect g = w->property(kDesignedGeometry).toRect();
    // Edges scale, not sizes: controls that touched still touch.
    const int left = Scaled(g.left(), factor), top = Scaled(g.top(), factor);
    QSize size(Scaled(g.left() + g.width(), factor) - left,
               Scaled(g.top() + g.height(), factor) - top);
    // Its text, in the scaled font, may come out a pixel wider than the scaled box.
    if (w->property(kFitsText).toBool() && factor != 1)
        size = size.expandedTo(w->sizeHint());
    w->setMinimumSize(ScaledSize(w->property(kDesignedMin).toSize(), factor).boundedTo(size));
    w->setMaximumSize(ScaledSize(w->property(kDesignedMax).toSize(), factor).expandedTo(size));
    w->setGeometry(QRect(QPoint(left, top), size));
}

void ScaleChildren(QWidget* parent, double factor) {
    for (QWidget* w : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w->isWindow())
            continue;
        if (!PlacedByLayout(w))
            ScaleGeometry(w, factor);
        if (IsContainer(w))
            ScaleChildren(w, factor);
    }
}
} // namespace

void ScaleContent(QWidget* window, double factor) {
    ScaleFont(window, factor, true);
    for (QWidget* w : window->findChildren<QWidget*>())
        if (w->window() == window)
            ScaleFont(w, factor, false);
    ScaleChildren(window, factor);
}

double LeastFitScale(const QWidget* window) {
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const double ratio = screen ? screen->devicePixelRatio() : 1.0;
    return std::min(kLeastFitScale, kLeastFitScale / ratio);
}

void MarkFitsText(QWidget* control) {
    control->setProperty(kFitsText, true);
}

void KeepFocusInView(QScrollArea* area) {
    QObject::connect(qApp, &QApplication::focusChanged, area,
                     [area](QWidget*, QWidget* now) { BringIntoView(area, now); });
}

void MoveChildren(QWidget* from, QWidget* to) {
    for (QWidget* child : from->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow())
            continue;
        const bool shown = child->isVisibleTo(from);
        child->setParent(to);
        child->setVisible(shown);
    }
}

QScrollArea* MoveIntoFitArea(QWidget* window) {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("FitContent"));
    if (QLayout* layout = window->layout())
        content->setLayout(layout);
    MoveChildren(window, content);
    auto* area = new QScrollArea(window);
    area->setObjectName(QStringLiteral("FitArea"));
    area->setFrameShape(QFrame::NoFrame);
    area->setFocusPolicy(Qt::NoFocus);
    area->setWidget(content);
    KeepFocusInView(area);
    return area;
}

namespace {
// 'window' is 'other' or stands above it: among its parents, or its transient parents.
bool Above(QWidget* window, QWidget* other) {
    for (QObject* o = other; o; o = o->parent())
        if (o == window)
            return true;
    if (!window->windowHandle())
        return false;
    for (QWindow* w = other->windowHandle(); w; w = w->transientParent())
        if (w == window->windowHandle())
            return true;
    return false;
}
} // namespace

void OwnByOpener(QWidget* window) {
    QWidget* opener = QApplication::activeModalWidget();
    if (!opener)
        opener = QApplication::activeWindow();
    // A window just hidden may still be the active one; and a window of its own, or one it owns,
    // cannot own it (the chain of owners would close on itself). Without an opener the window
    // goes back to the owner Qt gives it, its parent's window.
    if (opener)
        opener = opener->window();
    if (!opener || !opener->isVisible() || Above(window, opener))
        opener = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    if (!opener || Above(window, opener))
        return;
    // The transient parent is a property of the native window, made here if it is not yet.
    window->winId();
    if (window->windowHandle() && opener->windowHandle())
        window->windowHandle()->setTransientParent(opener->windowHandle());
}

void BringToFront(QWidget* window) {
    if (!window->isVisible())
        return;
    window->raise();
    window->activateWindow();
}

QScrollArea* MoveLaidOutIntoFitArea(QWidget* window) {
    QScrollArea* area = MoveIntoFitArea(window);
    area->setWidgetResizable(true);
    auto* frame = new QVBoxLayout(window);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(area);
    return area;
}
