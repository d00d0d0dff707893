'use strict';
// The live page: one WebSocket of updates. The read-outs run here from the run's start and a
// clock offset to the server measured at connection, so no message is needed per frame.
(function () {
  var byId = function (id) { return document.getElementById(id); };
  var path = location.pathname.replace(/\/+$/, '');
  var address = (location.protocol === 'https:' ? 'wss://' : 'ws://') + location.host + path + '/ws';

  var SILENCE_MS = 12000;     // the server says something at least every 5 s
  var RESYNC_MS = 60000;      // clocks drift; measure again now and then
  // Why the server ended the updates (its close codes) and what the page then does.
  var CLOSED_OLD_KEY = 4001;  // for good: only the new code's address is served
  var CLOSED_TOO_MANY = 4002; // for now: a place may come free
  var TOO_MANY_TEXT = 'The timer has too many viewers. Trying again\u2026';
  var OLD_KEY_TEXT = 'This address is no longer valid: scan the new code';
  var socket = null;
  var run = null;
  var offset = null;          // server tick = performance.now() + offset
  var round = null;           // the clock measurement in progress
  var retries = 0;
  var retryTimer = 0;
  var lastHeard = 0;
  var resyncTimer = 0;
  var stale = false;          // what is shown is the last the server said before the link went
  var ended = false;          // the server will not serve this address again
  var shown = {};

  function pad(n, width) { n = String(n); while (n.length < width) n = '0' + n; return n; }
  // The window's own time text: hours, minutes, seconds and milliseconds.
  function timeText(ms) {
    if (ms < 0) return '--:--:--.---';
    return pad(Math.floor(ms / 3600000), 2) + ':' + pad(Math.floor(ms / 60000) % 60, 2) + ':' +
      pad(Math.floor(ms / 1000) % 60, 2) + '.' + pad(ms % 1000, 3);
  }
  // Times as a racer reads them: no hours before a lap under an hour ("1:23.456", "0:59.873").
  // Anything else (an empty figure, a time of day) is left as it is.
  function shortTime(text) {
    var m = /^(\d+):(\d\d):(\d\d\.\d+)$/.exec(text || '');
    if (!m) return text;
    var hours = Number(m[1]);
    return (hours ? hours + ':' + m[2] : String(Number(m[2]))) + ':' + m[3];
  }
  function setText(id, text) {
    if (shown[id] === text) return;
    shown[id] = text;
    byId(id).textContent = text;
  }
  function serverNow() { return Math.floor(performance.now() + offset) >>> 0; }

  // Read-outs, every frame while the page is shown; while the link is gone they stand at the
  // last moment the server was heard.
  function frame() {
    if (run) {
      var total = '00:00:00.000';
      var lap = '00:00:00.000';
      var ms = null;
      if (run.state === 'running' && offset !== null) {
        var at = stale ? Math.floor(lastHeard + offset) >>> 0 : serverNow();
        ms = (at + run.held - run.start) | 0;   // 32-bit tick arithmetic
        total = timeText(ms);
        lap = timeText((ms - run.lastSplit) | 0);
      } else if (run.state === 'stopped') {
        total = run.total || total;
        lap = run.lapTotal || lap;
      }
      setText('total', total);
      setText('current', lap);
      stintClock(ms);
    }
    requestAnimationFrame(frame);
  }

  // The current stint's running time, from the run's time it began at; its colour says how near
  // the rules' maximum it is.
  var WARN_BEFORE_MS = 300000;
  function stintClock(ms) {
    var stint = run.stint;
    var box = byId('stintBox');
    if (!stint || ms === null) { box.hidden = byId('stintWho').hidden = true; return; }
    box.hidden = byId('stintWho').hidden = false;
    var driven = Math.max(0, ms - stint.start);
    setText('stint', timeText(driven));
    var max = run.maxStint || 0;
    var state = !max ? '' : driven >= max ? ' over' : driven >= max - WARN_BEFORE_MS ? ' near' : '';
    if (box.className !== 'readout stint' + state) box.className = 'readout stint' + state;
  }
  // "45:00", or "1:30:00" from an hour on, as a race's rules write a stint's length.
  function lengthText(ms) {
    var s = Math.floor(ms / 1000);
    var h = Math.floor(s / 3600);
    return (h ? h + ':' + pad(Math.floor(s / 60) % 60, 2) : pad(Math.floor(s / 60), 2)) + ':' + pad(s % 60, 2);
  }
  function stintWho(run) {
    var s = run.stint;
    if (!s) return '';
    return (s.driver || '(no driver)') + ' \u2013 ' + s.laps + (s.laps === 1 ? ' lap' : ' laps') +
      (run.maxStint ? ' \u2013 maximum ' + lengthText(run.maxStint) : '');
  }
  // Each driver's colour, the same as in the program's stint table and chart.
  function colourOf(driver) {
    var chart = run && run.chart;
    var i = chart ? chart.drivers.indexOf(driver) : -1;
    return i < 0 ? '' : chart.colours[i];
  }

  // A small chart of the latest laps: time up, lap across; bands for the stints, the median
  // dashed, a lap far over it (a pit lap, a stop) as a triangle on the top edge.
  var SVG = 'http://www.w3.org/2000/svg';
  var W = 320, H = 150, LEFT = 40, RIGHT = 8, TOP = 10, BOTTOM = 18;
  function svg(name, attrs, parent) {
    var e = document.createElementNS(SVG, name);
    for (var k in attrs) e.setAttribute(k, attrs[k]);
    parent.appendChild(e);
    return e;
  }
  function label(text, x, y, anchor, parent) {
    svg('text', { x: x, y: y, 'text-anchor': anchor || 'start' }, parent).textContent = text;
  }
  function axisTime(ms) { return shortTime(timeText(Math.round(ms / 100) * 100)).slice(0, -2); }
  function drawChart(chart, best) {
    var out = document.createDocumentFragment();
    var points = chart ? chart.points : [];
    if (!points.length) {
      label('No laps yet', W / 2, H / 2, 'middle', out);
      byId('chart').replaceChildren(out);
      return;
    }
    var first = points[0][0], last = points[points.length - 1][0];
    var low = chart.top;
    points.forEach(function (p) { if (!p[3]) low = Math.min(low, p[1]); });
    var span = Math.max(chart.top - low, 1000);
    var bottom = Math.max(0, low - span * 0.1), top = chart.top + span * 0.05;
    var x = function (lap) {
      return LEFT + (last > first ? (lap - first) / (last - first) : 0.5) * (W - LEFT - RIGHT);
    };
    var y = function (ms) {
      return TOP + (top - Math.min(ms, top)) / (top - bottom) * (H - TOP - BOTTOM);
    };
    var half = last > first ? (W - LEFT - RIGHT) / (last - first) / 2 : 8;
    chart.bands.forEach(function (b) {
      var x0 = Math.max(LEFT, x(b[0]) - half), x1 = Math.min(W - RIGHT, x(b[1]) + half);
      svg('rect', { x: x0, y: TOP, width: Math.max(1, x1 - x0), height: H - TOP - BOTTOM,
        fill: chart.colours[b[2]], 'fill-opacity': 0.1 }, out);
    });
    svg('line', { class: 'median', x1: LEFT, x2: W - RIGHT, y1: y(chart.median), y2: y(chart.median) }, out);
    // The scale's ends and the median, in tenths; an end too near the median gives way to it.
    var ym = y(chart.median);
    label(axisTime(chart.median), LEFT - 3, ym + 3, 'end', out);
    if (ym - TOP > 16) label(axisTime(top), LEFT - 3, TOP + 7, 'end', out);
    if (H - BOTTOM - ym > 16) label(axisTime(bottom), LEFT - 3, H - BOTTOM, 'end', out);
    label(String(first), LEFT, H - 5, 'start', out);
    if (last > first) label(String(last), W - RIGHT, H - 5, 'end', out);
    svg('polyline', { class: 'trace', points: points.map(function (p) {
      return x(p[0]).toFixed(1) + ',' + y(p[1]).toFixed(1);
    }).join(' ') }, out);
    points.forEach(function (p) {
      var cx = x(p[0]), cy = y(p[1]), colour = chart.colours[p[2]], mark;
      if (p[3]) mark = svg('path', { class: 'pt above', d: 'M' + cx + ' ' + (TOP - 4) + 'l4 7h-8z', fill: colour }, out);
      else mark = svg('circle', { class: 'pt', cx: cx, cy: cy, r: 3, fill: colour }, out);
      if (best && Number(best.lap) === p[0]) svg('circle', { class: 'runBest', cx: cx, cy: cy, r: 6 }, out);
      svg('title', {}, mark).textContent = 'Lap ' + p[0] + ' \u2013 ' + (chart.drivers[p[2]] || '(no driver)') +
        ' \u2013 ' + shortTime(timeText(p[1]));
    });
    byId('chart').replaceChildren(out);
  }

  // The tables, a column at a time: its heading, its text from the run, and how it fits a
  // narrow screen. `time`: shortened, the program's own text kept as the cell's title; `wide`:
  // shown only where there is room; `text`: wraps anywhere, however long the word.
  function field(name) { return function (item) { return item[name]; }; }
  var TABLES = {
    drivers: { empty: 'No laps yet', columns: [
      { title: 'Driver', get: function (d) { return d.driver || '(no driver)'; }, text: true, swatch: true },
      { title: 'Laps', get: function (d) { return String(d.laps); } },
      { title: 'Best', get: field('best'), time: true },
      { title: 'Average', get: field('average'), time: true, wide: true },
      { title: 'Last', get: field('last'), time: true },
      { title: 'Gap', get: field('gap'), time: true }
    ] },
    stints: { empty: 'No stints yet', columns: [
      { title: 'Driver', get: function (s) { return s.driver || '(no driver)'; }, text: true, swatch: true },
      { title: 'From\u2013to', get: function (s) { return s.first + '\u2013' + s.last; }, wide: true },
      { title: 'Laps', get: function (s) { return String(s.laps); } },
      { title: 'Drive', get: field('drive'), time: true, cls: 'drive' },
      { title: 'Best', get: field('best'), time: true },
      { title: 'Average', get: field('average'), time: true, wide: true },
      { title: 'Pit lap', get: field('pit'), time: true, wide: true }
    ] },
    laps: { empty: 'No laps yet', columns: [
      { title: 'Lap', get: field('lap') },
      { title: 'Time', get: field('time'), wide: true },
      { title: 'Split Time', get: field('split'), time: true, wide: true },
      { title: 'Lap Time', get: field('lapTime'), time: true },
      { title: 'Driver', get: field('driver'), text: true, swatch: true },
      { title: 'Comment', get: field('comment'), text: true }
    ] }
  };
  function classOf(column) {
    return (column.text ? 'text' : '') + (column.wide ? ' wide' : '') + (column.cls ? ' ' + column.cls : '');
  }
  function head(id) {
    var tr = document.createElement('tr');
    TABLES[id].columns.forEach(function (c) {
      var th = document.createElement('th');
      th.textContent = c.title;
      th.className = classOf(c);
      tr.appendChild(th);
    });
    byId(id).tHead.replaceChildren(tr);
  }
  function cell(row, column, item) {
    var td = document.createElement('td');
    var text = column.get(item);
    if (text === undefined || text === null) text = '';
    td.textContent = column.time ? shortTime(text) : text;
    if (column.time && td.textContent !== text) td.title = text;
    var colour = column.swatch && colourOf(item.driver);
    if (colour) {
      var swatch = document.createElement('span');
      swatch.className = 'swatch';
      swatch.style.background = colour;
      td.prepend(swatch);
    }
    td.className = classOf(column);
    row.appendChild(td);
  }
  function fill(id, items) {
    var table = TABLES[id];
    var rows = document.createDocumentFragment();
    items.forEach(function (item) {
      var tr = document.createElement('tr');
      if (item.mark) tr.className = item.mark;
      table.columns.forEach(function (c) { cell(tr, c, item); });
      rows.appendChild(tr);
    });
    if (!items.length) {
      var tr = document.createElement('tr');
      var td = document.createElement('td');
      td.colSpan = table.columns.length;
      td.className = 'empty';
      td.textContent = table.empty;
      tr.appendChild(td);
      rows.appendChild(tr);
    }
    byId(id).tBodies[0].replaceChildren(rows);
  }
  function who(lap) {
    if (!lap) return '\u00a0';
    return 'Lap ' + lap.lap + (lap.driver ? ' \u2013 ' + lap.driver : '');
  }

  function show(next) {
    run = next;
    var state = byId('state');
    state.textContent = run.state;
    state.className = 'state ' + run.state;
    setText('driver', run.driver || '');
    setText('last', run.last ? shortTime(run.last.lapTime) : '--:--.---');
    setText('lastWho', who(run.last));
    setText('best', run.best ? shortTime(run.best.lapTime) : '--:--.---');
    setText('bestWho', who(run.best));
    fill('drivers', run.drivers || []);
    fill('stints', (run.stints || []).map(function (s) {
      return Object.assign({ mark: s.over ? 'over' : '' }, s);
    }));
    fill('laps', run.laps || []);
    setText('stintWho', stintWho(run));
    drawChart(run.chart, run.best);
    document.title = (run.last ? shortTime(run.last.lapTime) + ' \u2013 ' : '') + 'Live timing';
  }

  // The clock offset: the answer with the shortest round trip wins, its tick taken as read
  // half-way through.
  function measure(samples) {
    round = { left: samples, best: Infinity, offset: null };
    sendSync();
  }
  function sendSync() {
    if (socket && socket.readyState === WebSocket.OPEN)
      socket.send(JSON.stringify({ t: 'sync', c: performance.now() }));
  }
  function synced(answer) {
    if (!round) return;
    var now = performance.now();
    var trip = now - answer.c;
    if (trip >= 0 && trip < round.best) {
      round.best = trip;
      round.offset = answer.s + trip / 2 - now;
      if (offset === null) offset = round.offset;
    }
    if (--round.left > 0) { sendSync(); return; }
    if (round.offset !== null) offset = round.offset;
    round = null;
  }

  // The link as the header and the banner say it. Without a link the run shown is the last one
  // heard, greyed, its clocks standing.
  function linkState(text, banner) {
    setText('link', text);
    setText('lost', banner || '');
    byId('lost').hidden = !banner;
    stale = !!banner;
    document.body.classList.toggle('stale', stale);
  }

  function connect() {
    clearTimeout(retryTimer);
    retryTimer = 0;
    if (socket) {
      socket.onopen = socket.onmessage = socket.onclose = socket.onerror = null;
      try { socket.close(); } catch (e) { /* already gone */ }
    }
    var ws = new WebSocket(address);
    socket = ws;
    ws.onopen = function () {
      retries = 0;
      lastHeard = performance.now();
      linkState('Live', false);
      measure(5);
      clearInterval(resyncTimer);
      resyncTimer = setInterval(function () { measure(3); }, RESYNC_MS);
    };
    ws.onmessage = function (event) {
      lastHeard = performance.now();
      var message;
      try { message = JSON.parse(event.data); } catch (e) { return; }
      if (offset === null && typeof message.tick === 'number')
        offset = message.tick - performance.now();
      if (message.t === 'run') show(message.run);
      else if (message.t === 'sync') synced(message);
    };
    ws.onclose = function (event) {
      if (socket !== ws) return;
      socket = null;
      clearInterval(resyncTimer);
      if (event.code === CLOSED_OLD_KEY) {
        ended = true;
        linkState('Closed', event.reason || OLD_KEY_TEXT);
        return;
      }
      if (event.code === CLOSED_TOO_MANY) {
        retries = Math.max(retries, 3);   // a place comes free when someone leaves: seconds
        lost(TOO_MANY_TEXT);
        return;
      }
      lost();
    };
    ws.onerror = function () { /* a close follows */ };
  }

  // Says so at once, then tries again: soon at first, then less often, never in step with the
  // other phones at the wall.
  function lost(why) {
    linkState('Disconnected', why || 'Connection lost. Reconnecting\u2026');
    if (retryTimer) return;
    var delay = Math.min(10000, 500 * Math.pow(2, retries)) * (0.75 + Math.random() * 0.5);
    retries = Math.min(retries + 1, 8);
    retryTimer = setTimeout(connect, delay);
  }

  function wakeUp() {
    if (ended || document.visibilityState !== 'visible') return;
    if (socket && socket.readyState === WebSocket.CONNECTING) return;
    var open = socket && socket.readyState === WebSocket.OPEN;
    if (open && performance.now() - lastHeard < SILENCE_MS) return;
    retries = 0;
    connect();
  }

  // A connection that has gone quiet is gone, whatever the socket says.
  setInterval(function () {
    if (socket && socket.readyState === WebSocket.OPEN && performance.now() - lastHeard > SILENCE_MS) {
      socket.onclose = null;
      socket.close();
      socket = null;
      lost();
    }
  }, 1000);
  document.addEventListener('visibilitychange', wakeUp);
  window.addEventListener('online', wakeUp);
  window.addEventListener('pageshow', wakeUp);

  head('drivers');
  head('stints');
  head('laps');
  connect();
  requestAnimationFrame(frame);
})();
