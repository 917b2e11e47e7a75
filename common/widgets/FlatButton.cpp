#include "FlatButton.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>

namespace {

// How far the focus frame stays inside the button's edge.
constexpr int FocusInset = 4;

} // namespace

FlatButton::FlatButton(QWidget *parent)
    : QPushButton(parent)
{
}

void FlatButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor face = palette().color(backgroundRole());
    // A press shows as a darker face, the one feedback a flat face has.
    painter.fillRect(rect(), isDown() ? face.darker(120) : face);
    painter.setPen(palette().color(QPalette::Shadow));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));

    QStyleOptionButton label;
    initStyleOption(&label);
    style()->drawControl(QStyle::CE_PushButtonLabel, &label, &painter, this);

    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(FocusInset, FocusInset, -FocusInset, -FocusInset);
        focus.backgroundColor = face;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}
