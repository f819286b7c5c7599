// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QScrollArea;
class QWidget;

// The client size a window can have on its screen's available area, its frame taken off. The
// platform knows the frame once the window exists, on X11 only once it has been shown; until then
// a title bar's worth is kept free.
QSize RoomOnScreen(QWidget* window);
// The window's frame: the platform's once it knows it, else a guess of a title bar and edges.
QMargins FrameMargins(QWidget* window);

// Where a window with a frame of 'frameSize' goes beside its owner's frame: to the right of it,
// else to the left, where the available area holds it there; else on the side with more room,
// as far from the owner as the area allows. Always inside the area where the window fits it,
// top aligned with the owner where the area allows. Returns the frame's top left corner.
QPoint PlaceBeside(const QRect& ownerFrame, const QSize& frameSize, const QRect& available);

// The least size, against the design at 100 %, that a form's text is shrunk to on the physical
// screen so that the form fits whole; below it the content scrolls at its designed size instead
// (text would grow too small to read).
inline constexpr double kLeastFitScale = 0.8;
// The least factor of the designed layout that keeps kLeastFitScale on the window's screen: a
// screen scaled to 150 % lets a form shrink to 0.8 / 1.5 of its logical size.
double LeastFitScale(const QWidget* window);

// Marks a control that takes the size of its text (a label sized to its caption): scaled, it
// keeps room for its whole text.
void MarkFitsText(QWidget* control);

// Draws the content of 'window' at 'factor' of its designed size: every control's place and size
// and every font (the window's own, which its children inherit, and each one a control sets), all
// from what they were before the first scaling, so that scaling again (1 undoes it) never
// accumulates roundings. Fonts take the exact factor, not a whole pixel size near it, so text
// keeps its proportion to its control. Controls that a layout places are left to it.
void ScaleContent(QWidget* window, double factor);

// Keeps the control that takes the focus in view inside the area: the whole control where it
// fits, else its top left corner (Qt's own ensureWidgetVisible brings only an edit's cursor into
// view, which can leave most of a small edit outside).
void KeepFocusInView(QScrollArea* area);

// Moves the children of 'from' that are no windows into 'to', each as visible as it was.
void MoveChildren(QWidget* from, QWidget* to);

// A scroll area, child of 'window', that takes over the window's content: its children that are no
// windows (in a widget named "FitContent") and its layout, if it has one. It has no frame, takes no
// focus and keeps the focused control in view; the caller places it.
QScrollArea* MoveIntoFitArea(QWidget* window);

// A window opened from another one comes to the front: a form that a click in a modal window
// opens belongs to the main window, and the system (Windows, Wine) would show it behind the
// window the click came from. Before its showing, OwnByOpener makes it a transient of that window
// (the active modal window, else the active one), so the system keeps it above it; once shown,
// BringToFront raises and activates it.
void OwnByOpener(QWidget* window);
void BringToFront(QWidget* window);
// The same for a window its layout places: the laid-out content moves as a whole into a resizing
// scroll area that fills the window, so where there is room it fills the window as before and
// where there is not it keeps its least size.
QScrollArea* MoveLaidOutIntoFitArea(QWidget* window);
