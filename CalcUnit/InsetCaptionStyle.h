#pragma once
// Group boxes whose caption is set into the frame's top edge at the left, as
// the window is laid out; the desktop style on its own may draw the caption
// above the frame. Everything else is left to the desktop style.

#include <QProxyStyle>

namespace quorvan {

class TInsetCaptionStyle final : public QProxyStyle {
public:
  using QProxyStyle::QProxyStyle;

  QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                       const QWidget* widget) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget) const override;
};

}  // namespace quorvan
