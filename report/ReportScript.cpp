#include "report/ReportPage.h"

namespace quorvan {

// Reads the page's data and draws its charts with Chart.js. Every chart has
// axis titles with units; numbers are written with thousands separated.
std::string_view ReportScript() {
  return R"js(
(function () {
  'use strict';
  var root = document.documentElement;
  var data = JSON.parse(document.getElementById('quorvan-data').textContent);
  // Thousands grouped as the page's own texts group them: by a narrow
  // no-break space where the profit per trade has a decimal comma.
  var groupMark = data.groupMark || ',';
  function grouped(text) { return groupMark === ',' ? text : text.replace(/,/g, groupMark); }
  function formatter(options) {
    var f = new Intl.NumberFormat('en-US', options);
    return { format: function (v) { return grouped(f.format(v)); } };
  }
  var whole = formatter({ maximumFractionDigits: 0 });
  var twoDecimals = formatter({ maximumFractionDigits: 2 });
  function amount(v) { return Math.abs(v) >= 100 || Number.isInteger(v) ? whole.format(v) : twoDecimals.format(v); }
  function percent(v) {
    if (v === 0 || Math.abs(v) >= 0.1) return twoDecimals.format(v) + '%';
    return formatter({ maximumSignificantDigits: 2 }).format(v) + '%';
  }
  // The decimals that tell an axis's ticks apart (at most four): a flat line
  // of balances near 8,330 gets ticks 8,329.8, 8,330.0, ..., not "8,330" five
  // times over.
  function tickDecimals(ticks) {
    var decimals = 0;
    ticks.forEach(function (tick) {
      while (decimals < 4 && Math.abs(tick.value * Math.pow(10, decimals) - Math.round(tick.value * Math.pow(10, decimals))) > 1e-6) decimals++;
    });
    return decimals;
  }
  function fixed(v, decimals) {
    return formatter({ minimumFractionDigits: decimals, maximumFractionDigits: decimals }).format(v);
  }
  function amountTick(v, i, ticks) { var d = tickDecimals(ticks); return d === 0 ? whole.format(v) : fixed(v, d); }
  function percentTick(v, i, ticks) { var d = tickDecimals(ticks); return d > 2 ? fixed(v, d) + '%' : percent(v); }
  // Trade numbers and run counts: whole ticks only, so that a run of five
  // trades is not labelled 0 0 1 1 2.
  function countedWith(extra) {
    var a = Object.assign({}, extra);
    a.ticks = Object.assign({ precision: 0 }, extra.ticks);
    return a;
  }
  var colors = {
    outer: 'rgba(31, 95, 168, 0.16)', inner: 'rgba(31, 95, 168, 0.32)', median: '#1f5fa8',
    deposit: '#3a3f47', path: 'rgba(90, 98, 110, 0.35)', ruined: 'rgba(180, 35, 24, 0.45)',
    bars: 'rgba(31, 95, 168, 0.55)', ruinedBars: 'rgba(180, 35, 24, 0.6)', mean: '#c2410c', medianMark: '#1f5fa8', limit: '#b42318'
  };
  var palette = ['#1f5fa8', '#c2410c', '#15803d', '#7e22ce', '#a16207', '#0e7490', '#be123c', '#4d7c0f'];

  var drawn = [];
  Chart.register({
    id: 'quorvanDrawn',
    afterRender: function (chart) {
      var area = chart.chartArea;
      if (chart.$quorvanDrawn || !area || area.width <= 0 || area.height <= 0) return;
      chart.$quorvanDrawn = true;
      drawn.push(chart.canvas.id);
      root.setAttribute('data-charts-drawn', drawn.join(' '));
    }
  });
  Chart.defaults.animation = false;
  Chart.defaults.maintainAspectRatio = false;
  Chart.defaults.font.family = '"DejaVu Sans", "Liberation Sans", system-ui, sans-serif';
  Chart.defaults.font.size = 12;
  Chart.defaults.color = '#3a3f47';
  Chart.defaults.devicePixelRatio = Math.max(2, window.devicePixelRatio || 1);

  function draw(id, config) {
    var canvas = document.getElementById(id);
    if (canvas) new Chart(canvas, config);
  }
  function axis(title, format, extra) {
    var a = { title: { display: true, text: title, font: { weight: 'bold' } }, ticks: {} };
    if (format) a.ticks.callback = format;
    for (var key in extra || {}) {
      if (key === 'ticks') Object.assign(a.ticks, extra.ticks); else a[key] = extra[key];
    }
    return a;
  }
  function xy(xs, ys) { return xs.map(function (x, i) { return { x: x, y: ys[i] }; }); }
  function flat(x0, x1, y) { return [{ x: x0, y: y }, { x: x1, y: y }]; }
  function line(label, points, color, more) {
    var d = { type: 'line', label: label, data: points, borderColor: color, backgroundColor: color,
              borderWidth: 2, pointRadius: 0, pointStyle: 'line', fill: false };
    for (var key in more || {}) d[key] = more[key];
    return d;
  }
  function legend(filter) {
    // In the order the datasets are listed, whatever order they are drawn in.
    return { position: 'bottom', labels: { usePointStyle: true, pointStyleWidth: 22, boxHeight: 8,
                                           filter: filter || function (item) { return item.text !== ''; },
                                           sort: function (a, b) { return a.datasetIndex - b.datasetIndex; } } };
  }

  function drawFan(fan) {
    var last = fan.lastTrade;
    // Drawn in reverse of `order`: the paths first, then the bands, the
    // median and the deposit on top.
    var band = { borderWidth: 0, pointStyle: 'rect', order: 3 };
    var sets = [
      line('5–95% of runs', xy(fan.trades, fan.p95), colors.outer, Object.assign({ fill: '+1' }, band)),
      line('', xy(fan.trades, fan.p5), colors.outer, band),
      line('25–75% of runs', xy(fan.trades, fan.p75), colors.inner, Object.assign({ fill: '+1' }, band)),
      line('', xy(fan.trades, fan.p25), colors.inner, band),
      line('Median', xy(fan.trades, fan.p50), colors.median, { borderWidth: 2.5, order: 1 }),
      line('Deposit', flat(0, last, data.deposit), colors.deposit, { borderDash: [6, 4], borderWidth: 1.5, order: 0 })
    ];
    var ruins = [];
    fan.paths.forEach(function (path, i) {
      var end = path.trades.length - 1;
      if (path.ruined) ruins.push({ x: path.trades[end], y: path.balances[end] });
      sets.push(line(i === 0 ? 'First ' + fan.paths.length + ' runs' : '', xy(path.trades, path.balances),
        path.ruined ? colors.ruined : colors.path, { borderWidth: 1, order: 4 }));
    });
    if (ruins.length > 0) {
      sets.push({ type: 'scatter', label: 'Ruin of one of them', data: ruins, pointStyle: 'crossRot', pointRadius: 5,
                  pointBorderWidth: 2, borderColor: colors.limit, backgroundColor: colors.limit, order: 2 });
    }
    draw('chart-fan', {
      type: 'line', data: { datasets: sets },
      options: {
        parsing: false, normalized: true,
        interaction: { mode: 'index', intersect: false },
        scales: {
          x: axis('Trade number', function (v) { return whole.format(v); }, countedWith({ type: 'linear', min: 0, max: last })),
          y: axis('Balance (account currency)', amountTick)
        },
        plugins: {
          legend: legend(),
          tooltip: {
            filter: function (item) { return item.datasetIndex <= 4 && item.dataset.label !== ''; },
            callbacks: { label: function (item) { return item.dataset.label + ': ' + amount(item.parsed.y); },
                         title: function (items) { return 'Trade ' + whole.format(items[0].parsed.x); } }
          }
        }
      }
    });
  }

  // Bars of the runs per bin, the ruined runs stacked on top in their own
  // colour, and upright lines at the marked values.
  function drawHistogram(id, h, xTitle, xFormat, xTick, marks) {
    function bars(counts) { return counts.map(function (count, i) { return { x: h.start + (i + 0.5) * h.width, y: count }; }); }
    var kept = h.counts.map(function (count, i) { return count - h.ruined[i]; });
    // What a bar counts: runs, or a list's trades.
    var unit = h.unit || 'Runs';
    function any(counts) { return counts.some(function (count) { return count > 0; }); }
    var top = Math.max.apply(null, h.counts.concat([1])) * 1.08;
    var bar = { type: 'bar', borderWidth: 0, barPercentage: 1, categoryPercentage: 1, stack: 'runs', order: 1 };
    // A bar's width comes from the distance to the next; a lone bin (every
    // run alike) gets a narrow column instead of a made-up width.
    if (h.counts.length === 1) bar.barThickness = 14;
    var sets = [];
    if (any(kept)) {
      sets.push(Object.assign({ label: any(h.ruined) ? 'Runs not ruined' : unit, data: bars(kept),
                                backgroundColor: colors.bars }, bar));
    }
    if (any(h.ruined)) {
      sets.push(Object.assign({ label: any(kept) ? 'Ruined runs' : 'Runs, all ruined', data: bars(h.ruined),
                                backgroundColor: colors.ruinedBars }, bar));
    }
    marks.forEach(function (m) {
      sets.push(line(m.label + ' ' + xFormat(m.value), [{ x: m.value, y: 0 }, { x: m.value, y: top }], m.color,
                     { borderDash: m.dash || [], borderWidth: 2, order: 0, stack: m.label }));
    });
    var low = Math.min(h.start, Math.min.apply(null, marks.map(function (m) { return m.value; })));
    var high = Math.max(h.start + h.counts.length * h.width, Math.max.apply(null, marks.map(function (m) { return m.value; })));
    if (h.counts.length === 1) {
      var room = (high - low) * 0.03 || 1;
      low -= room;
      high += room;
    }
    draw(id, {
      data: { datasets: sets },
      options: {
        scales: {
          x: axis(xTitle, xTick, { type: 'linear', min: low, max: high, offset: false, ticks: { includeBounds: false } }),
          y: axis(unit, function (v) { return whole.format(v); },
                  countedWith({ min: 0, max: top, stacked: true, ticks: { includeBounds: false } }))
        },
        plugins: {
          legend: legend(),
          tooltip: {
            filter: function (item) { return item.dataset.type === 'bar'; },
            callbacks: {
              title: function (items) {
                var from = h.start + items[0].dataIndex * h.width;
                return xFormat(from) + ' to ' + xFormat(from + h.width);
              },
              label: function (item) {
                return item.dataset.label + ': ' + whole.format(item.parsed.y) + ' (' + percent(100 * item.parsed.y / h.runs) + ' of all ' + unit.toLowerCase() + ')';
              }
            }
          }
        }
      }
    });
  }

  function drawRuinCurve(ruin) {
    var last = ruin.trades[ruin.trades.length - 1];
    draw('chart-ruin', {
      type: 'line',
      data: { datasets: [
        line('Runs ruined by this trade', xy(ruin.trades, ruin.percent), colors.limit, { borderWidth: 2.5 }),
        line('95% interval of the final risk (' + percent(ruin.low) + ' to ' + percent(ruin.high) + ')',
             flat(0, last, ruin.high), 'rgba(180, 35, 24, 0.16)', { fill: '+1', borderWidth: 0, pointStyle: 'rect' }),
        line('', flat(0, last, ruin.low), 'rgba(180, 35, 24, 0.16)', { borderWidth: 0 })
      ] },
      options: {
        parsing: false,
        interaction: { mode: 'nearest', axis: 'x', intersect: false },
        scales: {
          x: axis('Trade number', function (v) { return whole.format(v); }, countedWith({ type: 'linear', min: 0, max: last })),
          y: axis('Runs ruined (% of all runs)', percentTick, { min: 0, suggestedMax: Math.max(1, ruin.high * 1.1) })
        },
        plugins: {
          legend: legend(),
          tooltip: {
            filter: function (item) { return item.datasetIndex === 0; },
            callbacks: { title: function (items) { return 'Trade ' + whole.format(items[0].parsed.x); },
                         label: function (item) { return percent(item.parsed.y) + ' of runs ruined'; } }
          }
        }
      }
    });
  }

  // The swept values on a number line when they are plain whole numbers
  // (so that 250, 500, 1000, 4000 keep their distances), in their order
  // otherwise (hexadecimal texts, sizing names) and when there is one value,
  // which a number line would surround with made-up neighbours.
  function drawSweep(sweep) {
    var numeric = sweep.columns.length > 1 &&
                  sweep.columns.every(function (text) { return /^ *[+-]?[0-9]+$/.test(text); });
    var xs = sweep.columns.map(function (text, i) { return numeric ? Number(text) : i; });
    var grid = sweep.series.length > 1;
    var risk = [];
    var median = [];
    sweep.series.forEach(function (s, i) {
      var color = palette[i % palette.length];
      var name = grid ? sweep.parameters[0] + ' = ' + s.name : '';
      var gap = { spanGaps: false };
      var band = Object.assign({ borderWidth: 0, pointStyle: 'rect' }, gap);
      // One legend entry for the band where there is one series; with
      // several, the note says what the bands are.
      risk.push(line(grid ? '' : '95% interval', xy(xs, s.high), color + '33', Object.assign({ fill: '+1' }, band)));
      risk.push(line('', xy(xs, s.low), color + '33', band));
      risk.push(line(name || 'Risk of ruin', xy(xs, s.risk), color, Object.assign({ pointRadius: 3, pointStyle: 'circle' }, gap)));
      median.push(line(name || 'Median ending balance', xy(xs, s.median), color,
                       Object.assign({ pointRadius: 3, pointStyle: 'circle' }, gap)));
    });
    var xTitle = sweep.parameters[sweep.parameters.length - 1];
    var xAxis = numeric
      ? axis(xTitle, function (v) { return whole.format(v); }, countedWith({ type: 'linear' }))
      : axis(xTitle, function (v) { return sweep.columns[v]; }, { type: 'linear', min: -0.25, max: xs.length - 0.75,
                                                                   ticks: { stepSize: 1, includeBounds: false } });
    function options(yTitle, format, yExtra, yTick) {
      return {
        parsing: false,
        interaction: { mode: 'nearest', axis: 'x', intersect: false },
        scales: { x: xAxis, y: axis(yTitle, yTick, yExtra) },
        plugins: {
          legend: legend(),
          tooltip: {
            filter: function (item) { return item.dataset.label !== '' && item.raw.y !== null; },
            callbacks: {
              title: function (items) { return xTitle + ' ' + sweep.columns[items[0].dataIndex]; },
              label: function (item) { return item.dataset.label + ': ' + format(item.parsed.y); }
            }
          }
        }
      };
    }
    draw('chart-sweep-risk', { type: 'line', data: { datasets: risk },
      options: options('Risk of ruin (% of runs)', percent, { min: 0 }, percentTick) });
    draw('chart-sweep-balance', { type: 'line', data: { datasets: median },
      options: options('Median ending balance (account currency)', amount, {}, amountTick) });
  }

  if (data.kind === 'run') {
    drawFan(data.fan);
    drawHistogram('chart-ending', data.ending, 'Ending balance (account currency)', amount, amountTick, [
      { label: 'Deposit', value: data.deposit, color: colors.deposit, dash: [6, 4] },
      { label: 'Mean', value: data.ending.mean, color: colors.mean },
      { label: 'Median', value: data.ending.median, color: colors.medianMark, dash: [2, 3] }
    ]);
    drawHistogram('chart-drawdown', data.drawdown, 'Largest drawdown below the running peak (%)', percent, percentTick, [
      { label: 'Ruin limit', value: data.ruinLimit, color: colors.limit, dash: [6, 4] }
    ]);
    drawRuinCurve(data.ruin);
    if (data.list) {
      drawHistogram('chart-list', data.list, 'Profit or loss of one trade per lot (account currency)', amount, amountTick, [
        { label: 'Break-even', value: 0, color: colors.deposit, dash: [6, 4] },
        { label: 'Mean', value: data.list.mean, color: colors.mean }
      ]);
    }
  } else if (root.getAttribute('data-charts-expected') !== '') {
    drawSweep(data.sweep);
  }

  root.setAttribute('data-report-state', 'done');
})();
)js";
}

}  // namespace quorvan
