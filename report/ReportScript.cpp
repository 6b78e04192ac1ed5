/*
 * Holds the page's drawing code as one JavaScript text that runs once, when the browser reaches
 * it. It parses the embedded JSON, sets up number formats, chart defaults and two plugins, and
 * then branches on data.kind to draw a run, a budget or, for any other kind, a sweep. The plugins
 * and defaults must be in place before the first chart is built, since they record drawn charts
 * and paint the interval whiskers. The report state becomes "done" in the last statement, so an
 * exception on the way leaves it unset.
 */
#include "report/ReportPage.h"

namespace quorvan {

// Reads the page's data and draws its charts with Chart.js. Every chart has
// axis titles with units; numbers are written with thousands separated.
std::string_view ReportScript() {
  // The literal lives as long as the program, so the view stays valid. ReportPage inserts it
  // unescaped, so it must not contain a closing script tag. Dataset order matters: a band's upper
  // edge fills to the dataset right after it, and tooltips select by index, such as 0 to 4 in the
  // fan and 2 in the budget's risk chart. Kelly marks widen the budget chart only up to twice the
  // last risk: with a last risk of 2 and Kelly at 5, half Kelly is drawn at 2.5 while Kelly is
  // only named in the legend.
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
  // Amounts and shares with both decimals, as the page's texts write them.
  var twoDecimals = formatter({ minimumFractionDigits: 2, maximumFractionDigits: 2 });
  function amount(v) { return twoDecimals.format(v); }
  // A level drawn on a chart (the goal, the ruin floor), in the same form.
  function level(v) { return amount(v); }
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
  // Ticks as few decimals as tell them apart: "10%", "12.5%".
  function percentTick(v, i, ticks) { return fixed(v, tickDecimals(ticks)) + '%'; }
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
    bars: 'rgba(31, 95, 168, 0.55)', ruinedBars: 'rgba(180, 35, 24, 0.6)', mean: '#c2410c', medianMark: '#1f5fa8', limit: '#b42318',
    goal: '#15803d', band: 'rgba(180, 35, 24, 0.16)'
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
  // The 95% interval of each bar as a whisker: a dataset's `whiskers` holds
  // {low, high} per bar, null where the bar has none.
  Chart.register({
    id: 'quorvanWhiskers',
    afterDatasetsDraw: function (chart) {
      var ctx = chart.ctx;
      chart.data.datasets.forEach(function (set, i) {
        if (!set.whiskers || !chart.isDatasetVisible(i)) return;
        chart.getDatasetMeta(i).data.forEach(function (bar, j) {
          var w = set.whiskers[j];
          if (!w || w.low === null || w.high === null) return;
          var y = chart.scales[set.yAxisID || 'y'];
          var top = y.getPixelForValue(w.high);
          var bottom = y.getPixelForValue(w.low);
          var cap = Math.max(4, Math.min(12, bar.width * 0.3));
          ctx.save();
          ctx.strokeStyle = '#1d2430';
          ctx.lineWidth = 1.5;
          ctx.beginPath();
          ctx.moveTo(bar.x, top); ctx.lineTo(bar.x, bottom);
          ctx.moveTo(bar.x - cap, top); ctx.lineTo(bar.x + cap, top);
          ctx.moveTo(bar.x - cap, bottom); ctx.lineTo(bar.x + cap, bottom);
          ctx.stroke();
          ctx.restore();
        });
      });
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
  // A balance axis, logarithmic when the page chose it so: ticks only at
  // 1, 2 and 5 times a power of ten, which read as plain amounts.
  function balanceAxis(title, log, extra) {
    if (!log) return axis(title, amountTick, extra);
    return axis(title + ', logarithmic scale', amountTick, Object.assign({
      type: 'logarithmic',
      afterBuildTicks: function (scale) {
        var round = scale.ticks.filter(function (tick) {
          var lead = tick.value / Math.pow(10, Math.floor(Math.log10(tick.value) + 1e-9));
          return [1, 2, 5].some(function (m) { return Math.abs(lead - m) < 1e-6; });
        });
        if (round.length >= 2) scale.ticks = round;
      }
    }, extra));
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
    if (data.goal) {
      sets.push(line('Goal ' + level(data.goal.balance), flat(0, last, data.goal.balance), colors.goal,
                     { borderDash: [6, 4], borderWidth: 1.5, order: 0 }));
    }
    var challenge = data.challenge;
    if (challenge) {
      // One line per distinct target, the phases in order.
      challenge.goals.filter(function (g, i) { return challenge.goals.indexOf(g) === i; }).forEach(function (g, i) {
        sets.push(line((challenge.goals.length > 1 ? 'Target of phase ' + (i + 1) + ' ' : 'Target ') + level(g),
                       flat(0, last, g), colors.goal, { borderDash: [6, 4], borderWidth: 1.5, order: 0 }));
      });
    }
    if (data.ruinFloor !== null) {
      sets.push(line((challenge ? 'Maximum loss floor ' : 'Ruin floor ') + level(data.ruinFloor),
                     flat(0, last, data.ruinFloor), colors.limit, { borderDash: [6, 4], borderWidth: 1.5, order: 0 }));
    }
    if (challenge && challenge.trailing) {
      // The floor the median run's highest balance would carry: it rises
      // with the highest balance and stops at its lock.
      var high = data.deposit;
      var floor = fan.p50.map(function (balance, i) {
        var value = Math.min(high - challenge.trailing.loss, challenge.trailing.lock);
        high = Math.max(high, balance);
        return { x: fan.trades[i], y: value };
      });
      sets.push(line('Trailing floor under the median', floor, colors.limit,
                     { borderDash: [2, 3], borderWidth: 1.5, order: 0, stepped: 'after' }));
    }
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
          y: balanceAxis('Balance (account currency)', fan.log)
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
  // On a logarithmic axis h.start and h.width are logarithms of the value.
  // `kind` may name the two stacks and ask for whole ticks on x.
  function drawHistogram(id, h, xTitle, xFormat, xTick, marks, kind) {
    kind = Object.assign({ kept: 'Runs not ruined', ruined: 'Ruined runs', wholeX: false }, kind);
    function at(edge) { return h.log ? Math.pow(10, edge) : edge; }
    function bars(counts) { return counts.map(function (count, i) { return { x: at(h.start + (i + 0.5) * h.width), y: count }; }); }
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
      sets.push(Object.assign({ label: any(h.ruined) ? kind.kept : unit, data: bars(kept),
                                backgroundColor: colors.bars }, bar));
    }
    if (any(h.ruined)) {
      sets.push(Object.assign({ label: any(kept) ? kind.ruined : 'Runs, all ruined', data: bars(h.ruined),
                                backgroundColor: colors.ruinedBars }, bar));
    }
    marks.forEach(function (m) {
      sets.push(line(m.label + ' ' + xFormat(m.value), [{ x: m.value, y: 0 }, { x: m.value, y: top }], m.color,
                     { borderDash: m.dash || [], borderWidth: 2, order: 0, stack: m.label }));
    });
    // A range on the x axis drawn as a shaded column, however narrow.
    if (kind.band) {
      var b = kind.band;
      sets.push(line(b.label + ' ' + xFormat(b.low) + ' to ' + xFormat(b.high),
                     [{ x: b.low, y: 0 }, { x: b.low, y: top }, { x: b.high, y: top }, { x: b.high, y: 0 }],
                     'rgba(194, 65, 12, 0.3)', { fill: 'origin', borderWidth: 2, borderColor: colors.mean, order: 0,
                                                 stack: 'band', pointStyle: 'rect' }));
    }
    var low = Math.min(at(h.start), Math.min.apply(null, marks.map(function (m) { return m.value; })));
    var high = Math.max(at(h.start + h.counts.length * h.width), Math.max.apply(null, marks.map(function (m) { return m.value; })));
    if (h.log) {
      low /= 1.05;
      high *= 1.05;
    } else if (h.counts.length === 1) {
      var room = (high - low) * 0.03 || 1;
      low -= room;
      high += room;
    }
    var xOptions = { type: 'linear', min: low, max: high, offset: false, ticks: { includeBounds: false } };
    if (kind.wholeX) xOptions = countedWith(xOptions);
    draw(id, {
      data: { datasets: sets },
      options: {
        scales: {
          x: h.log ? balanceAxis(xTitle, true, { min: low, max: high, offset: false }) : axis(xTitle, xTick, xOptions),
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
                return xFormat(at(from)) + ' to ' + xFormat(at(from + h.width));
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
        line('95% interval at each trade (at the last ' + percent(ruin.low[ruin.low.length - 1]) + ' to ' +
             percent(ruin.high[ruin.high.length - 1]) + ')',
             xy(ruin.trades, ruin.high), colors.band, { fill: '+1', borderWidth: 0, pointStyle: 'rect' }),
        line('', xy(ruin.trades, ruin.low), colors.band, { borderWidth: 0 })
      ] },
      options: {
        parsing: false,
        interaction: { mode: 'nearest', axis: 'x', intersect: false },
        scales: {
          x: axis('Trade number', function (v) { return whole.format(v); }, countedWith({ type: 'linear', min: 0, max: last })),
          y: axis('Runs ruined (% of all runs)', percentTick,
                  { min: 0, suggestedMax: Math.max(1, Math.max.apply(null, ruin.high) * 1.1) })
        },
        plugins: {
          legend: legend(),
          tooltip: {
            filter: function (item) { return item.datasetIndex === 0; },
            callbacks: { title: function (items) { return 'Trade ' + whole.format(items[0].parsed.x); },
                         label: function (item) {
                           var i = item.dataIndex;
                           return percent(item.parsed.y) + ' of runs ruined (95% interval ' + percent(ruin.low[i]) +
                                  ' to ' + percent(ruin.high[i]) + ')';
                         } }
          }
        }
      }
    });
  }

  // The share of the runs that ended each way, with its interval as a
  // whisker: all runs, and each phase of several.
  function drawChallenge(c) {
    var sets = [];
    function bars(label, outcome, color) {
      sets.push({ type: 'bar', label: label, data: outcome.percent,
                  whiskers: outcome.low.map(function (low, j) { return { low: low, high: outcome.high[j] }; }),
                  backgroundColor: color + 'b3', borderColor: color, borderWidth: 1, pointStyle: 'rect' });
    }
    bars('All runs', c.all, palette[0]);
    c.phases.forEach(function (phase, i) { bars('Phase ' + (i + 1) + ', of the runs that started it', phase, palette[i + 1]); });
    draw('chart-challenge-outcomes', {
      type: 'bar', data: { labels: c.outcomes, datasets: sets },
      options: {
        scales: {
          x: axis('How the run ended', null, { type: 'category' }),
          y: axis('Runs (% of the runs counted)', percentTick, { min: 0, suggestedMax: 100 })
        },
        plugins: {
          legend: legend(),
          tooltip: { callbacks: { label: function (item) {
            var o = item.datasetIndex === 0 ? c.all : c.phases[item.datasetIndex - 1];
            var i = item.dataIndex;
            return item.dataset.label + ': ' + percent(o.percent[i]) + ' (95% interval ' + percent(o.low[i]) + ' to ' +
                   percent(o.high[i]) + ')';
          } } }
        }
      }
    });
    if (c.days.counts) {
      drawHistogram('chart-challenge-days', c.days, 'Day of the pass, over all phases', function (v) { return whole.format(v); },
        function (v) { return whole.format(v); }, [
          { label: 'Median day', value: c.days.median, color: colors.medianMark, dash: [2, 3] }
        ], { wholeX: true });
    }
  }

  // The swept values on a number line when they are plain whole numbers
  // (so that 250, 500, 1000, 4000 keep their distances) or, for a swept
  // risk, plain decimals; otherwise (sizing
  // names, hexadecimal texts, one value, which a number line would surround
  // with made-up neighbours) they are categories: bars, the interval as a
  // whisker on each.
  // The pass rate with its interval and each failure's share against the
  // swept value, the best pass rate marked with a star.
  function drawSweepChallenge(sweep, numeric, grid, xTitle, name, options) {
    var best = null;
    sweep.series.forEach(function (s, i) {
      s.pass.forEach(function (v, j) {
        if (v !== null && (best === null || v > sweep.series[best.i].pass[best.j])) best = { i: i, j: j };
      });
    });
    var shares = [['dailyLoss', 'Failed by the daily limit'], ['maxLoss', 'Failed by the maximum loss'],
                  ['trailingFloor', 'Failed by the trailing floor'], ['outOfTime', 'Out of time']];
    var sets = [];
    var xs = numeric ? sweep.columns.map(function (text) { return Number(text); }) : sweep.columns;
    function at(values) { return numeric ? xy(xs, values) : values; }
    sweep.series.forEach(function (s, i) {
      var color = palette[i % palette.length];
      var prefix = name(s) ? name(s) + ': ' : '';
      sets.push(line(grid ? '' : 'Pass rate, 95% interval', at(s.passHigh), color + '33',
                     { fill: '+1', borderWidth: 0, pointStyle: 'rect' }));
      sets.push(line('', at(s.passLow), color + '33', { borderWidth: 0 }));
      sets.push(line(prefix + 'Passed', at(s.pass), color, { borderWidth: 2.5, pointRadius: 3, pointStyle: 'circle' }));
      if (!grid) {
        shares.forEach(function (share, k) {
          if (s[share[0]].every(function (v) { return v === null || v === 0; })) return;
          sets.push(line(share[1], at(s[share[0]]), palette[(k + 1) % palette.length],
                         { borderDash: [5, 3], borderWidth: 1.5, pointRadius: 2, pointStyle: 'circle' }));
        });
      }
    });
    if (best !== null) {
      var bestX = numeric ? xs[best.j] : sweep.columns[best.j];
      sets.push({ type: 'scatter', label: 'Best pass rate ' + percent(sweep.series[best.i].pass[best.j]) + ' at ' +
                  xTitle + ' ' + sweep.columns[best.j],
                  data: [{ x: bestX, y: sweep.series[best.i].pass[best.j] }], pointStyle: 'star', pointRadius: 11,
                  pointBorderWidth: 2, borderColor: '#a16207', backgroundColor: '#a16207' });
    }
    var xAxis = numeric ? axis(xTitle, function (v) { return whole.format(v); }, countedWith({ type: 'linear' }))
                        : axis(xTitle, null, { type: 'category', labels: sweep.columns });
    draw('chart-sweep-challenge', { type: 'line', data: { labels: numeric ? undefined : sweep.columns, datasets: sets },
      options: options('Runs (% of all runs)', percent, { min: 0, suggestedMax: 100 }, percentTick, xAxis) });
  }

  function drawSweep(sweep) {
    var numeric = sweep.columns.length > 1 &&
                  sweep.columns.every(function (text) { return /^ *[+-]?[0-9]+(\.[0-9]+)?$/.test(text); });
    // A swept risk in percent: decimal ticks on a plain number line.
    var decimal = sweep.columns.some(function (text) { return text.indexOf('.') >= 0; });
    var grid = sweep.series.length > 1;
    var xTitle = sweep.parameters[sweep.parameters.length - 1];
    function name(s) { return grid ? sweep.parameters[0] + ' = ' + s.name : ''; }
    function options(yTitle, format, yExtra, yTick, xAxis, label) {
      return {
        parsing: numeric ? false : undefined,
        interaction: { mode: numeric ? 'nearest' : 'index', axis: 'x', intersect: false },
        scales: { x: xAxis, y: axis(yTitle, yTick, yExtra) },
        plugins: {
          legend: legend(),
          tooltip: {
            filter: function (item) { return item.dataset.label !== '' && item.raw !== null && item.raw.y !== null; },
            callbacks: {
              title: function (items) { return xTitle + ' ' + sweep.columns[items[0].dataIndex]; },
              label: label || function (item) { return item.dataset.label + ': ' + format(item.parsed.y); }
            }
          }
        }
      };
    }
    var riskTitle = 'Risk of ruin (% of runs)';
    var balanceTitle = 'Median ending balance (account currency)';
    if (!numeric) {
      var risk = [];
      var median = [];
      sweep.series.forEach(function (s, i) {
        var color = palette[i % palette.length];
        var whiskers = s.low.map(function (low, j) { return { low: low, high: s.high[j] }; });
        risk.push({ type: 'bar', label: name(s) || 'Risk of ruin, 95% interval as a whisker', data: s.risk,
                    whiskers: whiskers, backgroundColor: color + 'b3', borderColor: color, borderWidth: 1, pointStyle: 'rect' });
        median.push({ type: 'bar', label: name(s) || 'Median ending balance', data: s.median,
                      backgroundColor: color + 'b3', borderColor: color, borderWidth: 1, pointStyle: 'rect' });
      });
      var categories = axis(xTitle, null, { type: 'category', labels: sweep.columns });
      var riskLabel = function (item) {
        var s = sweep.series[item.datasetIndex];
        var i = item.dataIndex;
        return (item.dataset.label.indexOf(' = ') >= 0 ? item.dataset.label + ': ' : '') + percent(s.risk[i]) +
               ' (95% interval ' + percent(s.low[i]) + ' to ' + percent(s.high[i]) + ')';
      };
      var highest = Math.max.apply(null, sweep.series.map(function (s) {
        return Math.max.apply(null, s.high.filter(function (v) { return v !== null; }).concat([0]));
      }));
      draw('chart-sweep-risk', { type: 'bar', data: { labels: sweep.columns, datasets: risk },
        options: options(riskTitle, percent, { min: 0, suggestedMax: Math.max(1, highest * 1.1) }, percentTick,
                         categories, riskLabel) });
      draw('chart-sweep-balance', { type: 'bar', data: { labels: sweep.columns, datasets: median },
        options: options(balanceTitle, amount, {}, amountTick, categories) });
      return;
    }
    if (sweep.challenge) drawSweepChallenge(sweep, numeric, grid, xTitle, name, options);
    var xs = sweep.columns.map(function (text) { return Number(text); });
    var lines = [];
    var medians = [];
    sweep.series.forEach(function (s, i) {
      var color = palette[i % palette.length];
      var gap = { spanGaps: false };
      var band = Object.assign({ borderWidth: 0, pointStyle: 'rect' }, gap);
      // One legend entry for the band where there is one series; with
      // several, the note says what the bands are.
      lines.push(line(grid ? '' : '95% interval', xy(xs, s.high), color + '33', Object.assign({ fill: '+1' }, band)));
      lines.push(line('', xy(xs, s.low), color + '33', band));
      lines.push(line(name(s) || 'Risk of ruin', xy(xs, s.risk), color, Object.assign({ pointRadius: 3, pointStyle: 'circle' }, gap)));
      medians.push(line(name(s) || 'Median ending balance', xy(xs, s.median), color,
                        Object.assign({ pointRadius: 3, pointStyle: 'circle' }, gap)));
    });
    var xAxis = decimal ? axis(xTitle, amountTick, { type: 'linear' })
                        : axis(xTitle, function (v) { return whole.format(v); }, countedWith({ type: 'linear' }));
    draw('chart-sweep-risk', { type: 'line', data: { datasets: lines },
      options: options(riskTitle, percent, { min: 0 }, percentTick, xAxis) });
    draw('chart-sweep-balance', { type: 'line', data: { datasets: medians },
      options: options(balanceTitle, amount, {}, amountTick, xAxis) });
  }

  // The risk budget: risk of ruin against the risk per trade in percent,
  // the limit across, the budget and Kelly (and half of it) upright.
  function drawBudget(b) {
    var xs = b.risks;
    var last = xs[xs.length - 1];
    var p95 = b.p95 || null;
    var highest = Math.max.apply(null, b.high.concat(p95 || []).filter(function (v) { return v !== null; }).concat([b.limit]));
    // A round top, so that the ticks are round too.
    var top = (function (v) {
      var power = Math.pow(10, Math.floor(Math.log10(v)));
      var lead = [1, 2, 2.5, 5, 10].find(function (m) { return m * power >= v - 1e-12; });
      return lead * power;
    })(Math.max(1, highest * 1.1));
    // The risks' own decimals, as the grid writes them.
    var riskDecimals = Math.min(4, Math.max.apply(null, xs.map(function (x) {
      return (String(x).split('.')[1] || '').length;
    })));
    // Kelly far past the risks played would squeeze them into a corner:
    // it is then named in the legend and not drawn.
    var right = last;
    [b.kelly, b.kelly === null ? null : b.kelly / 2].forEach(function (k) {
      if (k !== null && k <= last * 2) right = Math.max(right, k);
    });
    // Kelly's lines are drawn over the budget's, which half Kelly may meet.
    function upright(label, x, color, dash, order) {
      var shown = x !== null && x <= right;
      return line(shown ? label : label + ' (past the chart)', shown ? [{ x: x, y: 0 }, { x: x, y: top }] : [],
                  color, { borderDash: dash, borderWidth: 2, pointStyle: 'line', order: order });
    }
    function riskText(v) { return fixed(v, riskDecimals) + '%'; }
    var sets = [
      line('95% interval', xy(xs, b.high), 'rgba(31, 95, 168, 0.2)', { fill: '+1', borderWidth: 0, pointStyle: 'rect', spanGaps: false }),
      line('', xy(xs, b.low), 'rgba(31, 95, 168, 0.2)', { borderWidth: 0, spanGaps: false }),
      line('Risk of ruin', xy(xs, b.risk), colors.median, { pointRadius: xs.length > 60 ? 0 : 3, pointStyle: 'circle', spanGaps: false }),
      line('Limit ' + percent(b.limit), flat(0, right, b.limit), colors.limit, { borderDash: [6, 4] })
    ];
    // The figure a budget judged by the sample is chosen by, beside the
    // simulation's band so that the two are not confused.
    if (p95 !== null) {
      sets.push(line('p95 over the samples', xy(xs, p95), '#7e22ce',
                     { pointRadius: xs.length > 60 ? 0 : 3, pointStyle: 'triangle', spanGaps: false }));
    }
    var marks = [];
    if (b.budget !== null) marks.push(upright('Budget ' + b.budgetText + '%', b.budget, colors.goal, [], 0));
    if (b.intervalBudget !== undefined && b.intervalBudget !== null) {
      marks.push(upright('By the interval alone ' + b.intervalBudgetText + '%', b.intervalBudget, colors.goal, [5, 4], 0));
    }
    if (b.kelly !== null) {
      marks.push(upright('Kelly ' + percent(b.kelly), b.kelly, colors.mean, [2, 3], -1));
      marks.push(upright('Half Kelly ' + percent(b.kelly / 2), b.kelly / 2, colors.mean, [8, 3, 2, 3], -1));
    }
    // Not max: a Kelly fraction of 12.0000001 would be a tick of its own.
    var xAxis = axis('Risk per trade (% of the balance)', percentTick, { type: 'linear', min: 0, suggestedMax: right });
    function title(items) { return 'Risk ' + riskText(items[0].parsed.x) + ' per trade'; }
    var riskTooltip = {
      filter: function (item) { return item.datasetIndex === 2; },
      callbacks: {
        title: title,
        label: function (item) {
          var i = item.dataIndex;
          var text = 'Risk of ruin: ' + percent(b.risk[i]) + ' (95% interval ' + percent(b.low[i]) + ' to ' + percent(b.high[i]) + ')';
          return p95 === null ? text : [text, 'p95 over the samples: ' + percent(p95[i])];
        }
      }
    };
    var balanceTooltip = {
      callbacks: { title: title, label: function (item) { return item.dataset.label + ': ' + amount(item.parsed.y); } }
    };
    // What the chart marks, for a reader of the page that cannot see it.
    root.setAttribute('data-budget-marks', sets.concat(marks).map(function (set) { return set.label; })
      .filter(function (label) { return label !== ''; }).join(' | '));
    draw('chart-budget-risk', { type: 'line', data: { datasets: sets.concat(marks) },
      options: { parsing: false, interaction: { mode: 'nearest', axis: 'x', intersect: false },
                 scales: { x: xAxis, y: axis('Risk of ruin (% of runs)', percentTick, { min: 0, max: top }) },
                 plugins: { legend: legend(), tooltip: riskTooltip } } });
    var balances = [
      line('Median ending balance', xy(xs, b.median), colors.median, { pointRadius: xs.length > 60 ? 0 : 3, pointStyle: 'circle', spanGaps: false }),
      line('p5 ending balance', xy(xs, b.p5), colors.limit, { pointRadius: xs.length > 60 ? 0 : 3, pointStyle: 'circle', spanGaps: false })
    ];
    draw('chart-budget-balance', { type: 'line', data: { datasets: balances },
      options: { parsing: false, interaction: { mode: 'nearest', axis: 'x', intersect: false },
                 scales: { x: axis('Risk per trade (% of the balance)', percentTick, { type: 'linear', min: 0 }),
                           y: axis('Ending balance (account currency)', amountTick) },
                 plugins: { legend: legend(), tooltip: balanceTooltip } } });
  }

  if (data.kind === 'run') {
    drawFan(data.fan);
    drawHistogram('chart-ending', data.ending, 'Ending balance (account currency)', amount, amountTick, [
      { label: 'Deposit', value: data.deposit, color: colors.deposit, dash: [6, 4] },
      { label: 'Mean', value: data.ending.mean, color: colors.mean },
      { label: 'Median', value: data.ending.median, color: colors.medianMark, dash: [2, 3] }
    ]);
    // Under the deposit rule the limit is not a drop below the peak: the
    // page says why it is not drawn.
    drawHistogram('chart-drawdown', data.drawdown, 'Largest drawdown below the running peak (%)', percent, percentTick,
      data.ruinRule === 'peak' ? [{ label: 'Ruin limit', value: data.ruinLimit, color: colors.limit, dash: [6, 4] }] : []);
    drawRuinCurve(data.ruin);
    if (data.goal && data.goal.medianTrade !== null) {
      drawHistogram('chart-goal', data.goal.trades, 'Trade at which the goal was reached', function (v) { return whole.format(v); },
        function (v) { return whole.format(v); }, [
          { label: 'Median trade', value: data.goal.medianTrade, color: colors.medianMark, dash: [2, 3] }
        ], { kept: 'Reached, not ruined after', ruined: 'Reached, then ruined', wholeX: true });
    }
    if (data.challenge) drawChallenge(data.challenge);
    if (data.sample) {
      var sample = data.sample;
      drawHistogram('chart-sample', sample, 'Risk of ruin (%)', percent, percentTick, [
        { label: 'Median', value: sample.median, color: colors.medianMark, dash: [2, 3] },
        { label: 'p95', value: sample.p95, color: colors.limit, dash: [6, 4] }
      ], { band: { label: "The call's 95% interval", low: sample.intervalLow, high: sample.intervalHigh } });
    }
    if (data.list) {
      drawHistogram('chart-list', data.list, 'Profit or loss of one trade per lot (account currency)', amount, amountTick, [
        { label: 'Break-even', value: 0, color: colors.deposit, dash: [6, 4] },
        { label: 'Mean', value: data.list.mean, color: colors.mean }
      ]);
    }
  } else if (data.kind === 'budget') {
    if (root.getAttribute('data-charts-expected') !== '') drawBudget(data.budget);
  } else if (root.getAttribute('data-charts-expected') !== '') {
    drawSweep(data.sweep);
  }

  root.setAttribute('data-report-state', 'done');
})();
)js";
}

}  // namespace quorvan
