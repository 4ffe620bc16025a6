/*
 * Returns the page's style sheet and script as fixed raw string literals, which the HTML writer
 * copies between the style and script tags of each page. The style marks the sort that the script
 * records in each heading's aria-sort attribute. The script reads the data-metrics, data-order and
 * data-points attributes that the writer emits, so their formats must match on both sides.
 */
#include "report/html_page_assets.h"

namespace zerlith {

// Cells use white-space:pre-wrap, so the line breaks a value holds show as breaks.
// section.history:target outlines the domain section that a #d link in the table or the navigation
// jumps to. The .charts minimum height gives a box not yet drawn some room in the layout.
std::string_view html_page_style() {
    // The arrows after a heading come only from the aria-sort value the script sets, so the sort
    // shown and the sort applied cannot drift apart.
    return R"CSS(
body{font-family:"Noto Sans CJK SC","AR PL UMing CN","Microsoft YaHei",SimSun,sans-serif;margin:1.5em;color:#222;background:#fafafa}
h1{font-size:1.5em;margin:0 0 .3em}h2{font-size:1.2em;margin:1.5em 0 .5em}h3{margin:0 0 .3em;font-size:1.05em}
p.summary{color:#555;margin:.2em 0 1em}
table{border-collapse:collapse;background:#fff}
th,td{border:1px solid #ccc;padding:.25em .6em;text-align:right;white-space:pre-wrap;vertical-align:top}
td.domain,th.domain{text-align:left}
th{background:#eef2f7;cursor:pointer;user-select:none}
th[aria-sort=ascending]::after{content:" \25B2"}th[aria-sort=descending]::after{content:" \25BC"}
tbody tr:nth-child(even){background:#f6f8fa}
a{color:#1a5fb4}
section.history{background:#fff;border:1px solid #ddd;border-radius:4px;padding:.7em 1em;margin:0 0 1em}
section.history:target{border-color:#1a5fb4;box-shadow:0 0 0 2px #9bc0ea}
.charts{display:grid;grid-template-columns:repeat(auto-fill,minmax(300px,1fr));gap:.6em;min-height:100px}
figure{margin:0}figcaption{font-size:.85em;color:#444}
svg.chart{width:100%;height:auto;background:#fdfdfd;border:1px solid #eee}
svg.chart path.line{fill:none;stroke:#1a5fb4;stroke-width:1.5}
svg.chart circle{fill:#1a5fb4}svg.chart text{font-size:9px;fill:#666}
nav.domains a{margin-right:.8em}
)CSS";
}

// A click sorts by that column ascending, unless it is already ascending, and then descending.
// Only cells of unsigned digits with an optional fraction count as numbers, so a minus sign or an
// exponent makes a text. Numbers come before texts in both directions, and texts compare under the
// Chinese locale. Equal cells fall back to data-order ascending. The sorted rows are moved back
// into the body by appendChild in their new order.
std::string_view html_page_script() {
    // Charts map runs and values linearly onto a 300 by 90 viewBox inside margins of 44 left, 8
    // right, 8 top and 16 bottom. For runs 1 to 11, run 6 sits at x = 44 + 5 × 248 / 10 = 168; for
    // values 0 to 10, value 5 sits at y = 74 − 5 × 66 / 10 = 41. An empty number lifts the pen,
    // leaving a gap. Boxes are drawn in page order while their reports times metric names fit a
    // budget of 5000. With nine names and 100 reports each box costs 900, so five boxes draw at
    // once and the sixth waits. Without IntersectionObserver every box draws at once.
    return R"JS(
(function () {
  'use strict';
  var table = document.getElementById('latest');
  var numberPattern = /^\s*\d+(\.\d+)?\s*$/;
  function numberOf(text) { return numberPattern.test(text) ? parseFloat(text) : null; }
  if (table && table.tHead) {
    table.tHead.addEventListener('click', function (event) {
      var heading = event.target.closest('th');
      if (!heading) return;
      var column = heading.cellIndex;
      var direction = heading.getAttribute('aria-sort') === 'ascending' ? -1 : 1;
      Array.prototype.forEach.call(table.tHead.rows[0].cells, function (cell) {
        cell.removeAttribute('aria-sort');
      });
      heading.setAttribute('aria-sort', direction > 0 ? 'ascending' : 'descending');
      var body = table.tBodies[0];
      var rows = Array.prototype.slice.call(body.rows);
      rows.sort(function (a, b) {
        var x = a.cells[column].textContent, y = b.cells[column].textContent;
        var nx = numberOf(x), ny = numberOf(y), order;
        if (nx !== null && ny !== null) order = (nx - ny) * direction;
        else if (nx !== null) order = -1;
        else if (ny !== null) order = 1;
        else order = x.localeCompare(y, 'zh') * direction;
        return order || a.dataset.order - b.dataset.order;
      });
      rows.forEach(function (row) { body.appendChild(row); });
    });
  }

  var names = (document.body.dataset.metrics || '').split('|');
  var svgNamespace = 'http://www.w3.org/2000/svg';
  function element(name, attributes, text) {
    var node = document.createElementNS(svgNamespace, name);
    for (var key in attributes) node.setAttribute(key, attributes[key]);
    if (text !== undefined) node.textContent = text;
    return node;
  }
  var width = 300, height = 90, left = 44, right = 8, top = 8, bottom = 16;
  function chart(runs, values, name) {
    var figure = document.createElement('figure');
    var caption = document.createElement('figcaption');
    var plotted = values.filter(function (v) { return v !== null; });
    caption.textContent = name + (plotted.length ? '' : '（无数值）');
    var svg = element('svg', {'class': 'chart', viewBox: '0 0 ' + width + ' ' + height,
                              'data-metric': name, 'data-points': plotted.length});
    var firstRun = runs[0], lastRun = runs[runs.length - 1];
    var low = Math.min.apply(null, plotted), high = Math.max.apply(null, plotted);
    function x(run) {
      return lastRun === firstRun ? (left + width - right) / 2
          : left + (run - firstRun) * (width - left - right) / (lastRun - firstRun);
    }
    function y(value) {
      return high === low ? (top + height - bottom) / 2
          : height - bottom - (value - low) * (height - top - bottom) / (high - low);
    }
    svg.appendChild(element('path', {'class': 'axis', d: 'M' + left + ' ' + top + 'V' +
        (height - bottom) + 'H' + (width - right), stroke: '#bbb', fill: 'none'}));
    if (plotted.length) {
      svg.appendChild(element('text', {x: left - 4, y: top + 6, 'text-anchor': 'end'}, String(high)));
      svg.appendChild(element('text', {x: left - 4, y: height - bottom, 'text-anchor': 'end'}, String(low)));
    }
    svg.appendChild(element('text', {x: left, y: height - 3}, '第 ' + firstRun + ' 次'));
    svg.appendChild(element('text', {x: width - right, y: height - 3, 'text-anchor': 'end'},
                            '第 ' + lastRun + ' 次'));
    var path = '', pen = false;
    values.forEach(function (value, i) {
      if (value === null) { pen = false; return; }  // a fallback text: a gap in the line
      path += (pen ? 'L' : 'M') + x(runs[i]).toFixed(1) + ' ' + y(value).toFixed(1);
      pen = true;
    });
    if (path) svg.appendChild(element('path', {'class': 'line', d: path}));
    values.forEach(function (value, i) {
      if (value === null) return;
      var point = element('circle', {cx: x(runs[i]).toFixed(1), cy: y(value).toFixed(1), r: 2.2});
      point.appendChild(element('title', {}, '第 ' + runs[i] + ' 次：' + value));
      svg.appendChild(point);
    });
    figure.appendChild(caption);
    figure.appendChild(svg);
    return figure;
  }
  // A section's reports: "run,n1,...,n9" each, joined by ";"; an empty number is a gap.
  function reportsOf(box) {
    return box.dataset.points.split(';').map(function (report) { return report.split(','); });
  }
  function draw(box) {
    var reports = reportsOf(box);
    var runs = reports.map(function (report) { return Number(report[0]); });
    names.forEach(function (name, metric) {
      var values = reports.map(function (report) {
        return report[metric + 1] === '' ? null : Number(report[metric + 1]);
      });
      box.appendChild(chart(runs, values, name));
    });
    box.dataset.drawn = 'true';
  }
  // The first histories are drawn at once, up to a number of points that any browser draws
  // in a moment; the rest when they come into view, so that years of reports open quickly.
  var boxes = Array.prototype.slice.call(document.querySelectorAll('.charts'));
  var pointsAtOnce = 5000;
  while (boxes.length) {
    var points = boxes[0].dataset.points.split(';').length * names.length;
    if (points > pointsAtOnce && 'IntersectionObserver' in window) break;
    pointsAtOnce -= points;
    draw(boxes.shift());
  }
  var observer = boxes.length && new IntersectionObserver(function (entries) {
    entries.forEach(function (entry) {
      if (!entry.isIntersecting) return;
      observer.unobserve(entry.target);
      draw(entry.target);
    });
  }, {rootMargin: '300px'});
  boxes.forEach(function (box) { observer.observe(box); });
})();
)JS";
}

}  // namespace zerlith
