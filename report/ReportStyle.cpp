/*
 * Supplies the report's whole stylesheet as one constant text, so a caller has nothing to load or
 * build. Colours shared by several rules are custom properties on :root, so changing one there
 * changes its users together. The general rules come first, then the narrow-window block, then the
 * print block, and that order matters. At equal specificity the later rule wins: should a page
 * count as narrower than 760px, as the 186 mm between A4's side margins would (about 703px), print
 * still gets four cards in a row.
 */
#include "report/ReportPage.h"

namespace quorvan {

// The view points into a string literal, which lives as long as the program, so callers may keep
// it without copying and must not free it.
std::string_view ReportStyle() {
  // The css delimiter lets quotes and brackets stand unescaped; the text ends only at the closing
  // bracket followed by css and a quote, so no rule may contain that sequence. A long card value
  // keeps nearly the row height of a normal one: 19px × 1.9 is 36.1px against 26px × 1.45, or
  // 37.7px. In print, the canvas sizes need !important to beat inline sizes set by script, and
  // exact colour adjustment asks browsers to keep backgrounds they may otherwise drop.
  return R"css(
:root { --ink: #1d2430; --muted: #5b6573; --line: #d9dee5; --panel: #f5f7fa; --accent: #1f5fa8; --bad: #b42318; }
* { box-sizing: border-box; }
body { margin: 0; color: var(--ink); background: #fff;
  font: 15px/1.45 "DejaVu Sans", "Liberation Sans", system-ui, sans-serif; }
main { max-width: 1040px; margin: 0 auto; padding: 24px 28px 40px; }
header { border-bottom: 3px solid var(--accent); margin-bottom: 18px; padding-bottom: 10px; }
h1 { font-size: 26px; margin: 0 0 4px; }
h2 { font-size: 19px; margin: 28px 0 6px; }
p { margin: 6px 0; }
.muted, .note { color: var(--muted); }
.note { font-size: 13.5px; }
.banner { background: #fff4e5; border: 1px solid #f0b35b; border-radius: 6px; padding: 8px 12px; margin: 12px 0; }
.cards { display: grid; grid-template-columns: repeat(4, minmax(0, 1fr)); gap: 12px; margin: 14px 0; }
.card { background: var(--panel); border: 1px solid var(--line); border-radius: 8px; padding: 10px 14px; }
.card .label { font-size: 13px; color: var(--muted); }
.card .value { font-size: 26px; font-weight: 700; overflow-wrap: anywhere; }
.card .value.long { font-size: 19px; line-height: 1.9; }
.card.risk .value { color: var(--bad); }
tr.budget-row td { background: #e8f3ec; font-weight: 600; }
td.mark { color: var(--muted); font-size: 12px; }
.card .meaning { font-size: 12.5px; color: var(--muted); }
tr.not-used td { color: var(--muted); }
.not-used-note { font-size: 12.5px; font-style: italic; white-space: nowrap; }
.facts { display: grid; grid-template-columns: max-content 1fr; gap: 4px 18px; margin: 10px 0; }
.facts dt { color: var(--muted); }
.facts dd { margin: 0; }
.read-notes { list-style: none; margin: 0; padding: 0; }
.read-notes li { padding-left: 1.5em; text-indent: -1.5em; }
table { border-collapse: collapse; margin: 8px 0; font-size: 14px; }
th, td { border: 1px solid var(--line); padding: 4px 10px; text-align: left; vertical-align: top; }
th { background: var(--panel); font-weight: 600; }
td.number, th.number { text-align: right; font-variant-numeric: tabular-nums; }
table.percentiles td { text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; }
table.percentiles th:first-child { white-space: nowrap; }
.field-text { font-family: "DejaVu Sans Mono", "Liberation Mono", monospace; white-space: pre-wrap; word-break: break-all; }
.inputs-grid { display: grid; grid-template-columns: 1fr 1fr; gap: 0 24px; }
.chart { break-inside: avoid; page-break-inside: avoid; margin: 8px 0 18px; }
.chart-box { position: relative; height: 380px; width: 100%; }
.grid td.cell { text-align: center; min-width: 64px; font-variant-numeric: tabular-nums; }
.grid td.cell.failed { background: #eceff3; color: var(--muted); font-size: 12px; }
.risk-step { display: inline-block; padding: 0 7px; margin: 2px 0; border: 1px solid var(--line); border-radius: 3px;
  color: var(--ink); white-space: nowrap; }
footer { margin-top: 30px; border-top: 1px solid var(--line); padding-top: 8px; font-size: 12.5px; color: var(--muted); }
@media (max-width: 760px) { .cards { grid-template-columns: repeat(2, 1fr); } .inputs-grid { grid-template-columns: 1fr; } }
@page { size: A4; margin: 14mm 12mm; }
@media print {
  body { font-size: 10.5pt; }
  main { max-width: none; padding: 0; }
  header { border-bottom-width: 2px; }
  .card, th, .banner, .grid td.cell, .risk-step { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
  .cards { grid-template-columns: repeat(4, 1fr); }
  .inputs-grid { grid-template-columns: 3fr 2fr; }
  code { white-space: nowrap; }
  /* The charts keep the shape they were drawn in on screen, scaled to the
     page's width: a browser need not draw them again for print. */
  .chart-box { height: auto; }
  .chart-box canvas { width: 100% !important; height: auto !important; }
  h2 { break-after: avoid; page-break-after: avoid; }
  section.inputs { break-inside: avoid; page-break-inside: avoid; }
  table, .facts, .cards { break-inside: avoid; page-break-inside: avoid; }
}
)css";
}

}  // namespace quorvan
