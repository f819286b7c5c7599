#pragma once

#include <QSize>

class QScrollArea;
class QWidget;

// The client size a window can have on its screen's available area, its frame taken off. The
// platform knows the frame once the window exists, on X11 only once it has been shown; until then
// a title bar's worth is kept free.
QSize RoomOnScreen(QWidget* window);

// Keeps the control that takes the focus in view inside the area: the whole control where it
// fits, else its top left corner (Qt's own ensureWidgetVisible brings only an edit's cursor into
// view, which can leave most of a small edit outside).
void KeepFocusInView(QScrollArea* area);
