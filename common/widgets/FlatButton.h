#pragma once

#include <QPushButton>

// A command button drawn in its background colour over the whole face, with a thin frame,
// instead of the style's shaded panel, which would lighten the colour into a gradient.
class FlatButton : public QPushButton {
    Q_OBJECT

public:
    explicit FlatButton(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
