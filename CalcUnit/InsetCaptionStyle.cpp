#include "CalcUnit/InsetCaptionStyle.h"

#include <QPainter>
#include <qdrawutil.h>
#include <QRegion>
#include <QStyleOptionGroupBox>

namespace quorvan {
namespace {

constexpr int kCaptionLeft = 8;
constexpr int kCaptionPadding = 2;

}  // namespace

QRect TInsetCaptionStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                         SubControl part, const QWidget* widget) const {
  QRect rect = QProxyStyle::subControlRect(control, option, part, widget);
  const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
  if (control != CC_GroupBox || box == nullptr) return rect;
  if (part == SC_GroupBoxFrame) {
    // The frame's top edge runs through the middle of the caption.
    rect = option->rect;
    rect.setTop(option->rect.top() + option->fontMetrics.height() / 2);
  } else if (part == SC_GroupBoxLabel) {
    const int width = option->fontMetrics.horizontalAdvance(box->text) + 2 * kCaptionPadding;
    rect = QRect(option->rect.left() + kCaptionLeft, option->rect.top(), width, option->fontMetrics.height());
  }
  return rect;
}

void TInsetCaptionStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                            QPainter* painter, const QWidget* widget) const {
  const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
  if (control != CC_GroupBox || box == nullptr) {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    return;
  }
  const QRect caption = subControlRect(control, option, SC_GroupBoxLabel, widget);

  const QRect frame = subControlRect(control, option, SC_GroupBoxFrame, widget);
  painter->save();
  // The edge stops short of the caption on both sides. Drawn here rather
  // than by the desktop style, which may add its own room for a caption.
  painter->setClipRegion(QRegion(option->rect).subtracted(QRegion(caption)));
  qDrawShadeRect(painter, frame, box->palette, /*sunken=*/true, /*lineWidth=*/1);
  painter->restore();

  proxy()->drawItemText(painter, caption, Qt::AlignCenter | Qt::TextShowMnemonic, box->palette,
                        (box->state & State_Enabled) != 0, box->text, QPalette::WindowText);
}

}  // namespace quorvan
