'use strict';
// The live page: one WebSocket of updates. The read-outs run here from the run's start and a
// clock offset to the server measured at connection, so no message is needed per frame.
(function () {
  var byId = function (id) { return document.getElementById(id); };
  var path = location.pathname.replace(/\/+$/, '');
  var address = (location.protocol === 'https:' ? 'wss://' : 'ws://') + location.host + path + '/ws';

  var SILENCE_MS = 12000;     // the server says something at least every 5 s
  var RESYNC_MS = 60000;      // clocks drift; measure again now and then
  var socket = null;
  var run = null;
  var offset = null;          // server tick = performance.now() + offset
  var round = null;           // the clock measurement in progress
  var retries = 0;
  var retryTimer = 0;
  var lastHeard = 0;
  var resyncTimer = 0;
  var shown = {};

  function pad(n, width) { n = String(n); while (n.length < width) n = '0' + n; return n; }
  // The window's own time text: hours, minutes, seconds and milliseconds.
  function timeText(ms) {
    if (ms < 0) return '--:--:--.---';
    return pad(Math.floor(ms / 3600000), 2) + ':' + pad(Math.floor(ms / 60000) % 60, 2) + ':' +
      pad(Math.floor(ms / 1000) % 60, 2) + '.' + pad(ms % 1000, 3);
  }
  function setText(id, text) {
    if (shown[id] === text) return;
    shown[id] = text;
    byId(id).textContent = text;
  }
  function serverNow() { return Math.floor(performance.now() + offset) >>> 0; }

  // Read-outs, every frame while the page is shown.
  function frame() {
    if (run) {
      var total = '00:00:00.000';
      var lap = '00:00:00.000';
      if (run.state === 'running' && offset !== null) {
        var ms = (serverNow() + run.held - run.start) | 0;   // 32-bit tick arithmetic
        total = timeText(ms);
        lap = timeText((ms - run.lastSplit) | 0);
      } else if (run.state === 'stopped') {
        total = run.total || total;
        lap = run.lapTotal || lap;
      }
      setText('total', total);
      setText('current', lap);
    }
    requestAnimationFrame(frame);
  }

  function cell(row, text, cls) {
    var td = document.createElement('td');
    td.textContent = text;
    if (cls) td.className = cls;
    row.appendChild(td);
  }
  function fill(id, items, columns, empty) {
    var body = byId(id).tBodies[0];
    var rows = document.createDocumentFragment();
    items.forEach(function (item) {
      var tr = document.createElement('tr');
      if (item.mark) tr.className = item.mark;
      columns.forEach(function (c) { cell(tr, c.get(item), c.cls); });
      rows.appendChild(tr);
    });
    if (!items.length) {
      var tr = document.createElement('tr');
      var td = document.createElement('td');
      td.colSpan = columns.length;
      td.className = 'empty';
      td.textContent = empty;
      tr.appendChild(td);
      rows.appendChild(tr);
    }
    body.replaceChildren(rows);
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
    setText('last', run.last ? run.last.lapTime : '--:--.---');
    setText('lastWho', who(run.last));
    setText('best', run.best ? run.best.lapTime : '--:--.---');
    setText('bestWho', who(run.best));
    fill('drivers', run.drivers, [
      { get: function (d) { return d.driver || '(no driver)'; }, cls: 'text' },
      { get: function (d) { return String(d.laps); } },
      { get: function (d) { return d.best; } },
      { get: function (d) { return d.average; } },
      { get: function (d) { return d.last; } },
      { get: function (d) { return d.gap; } }
    ], 'No laps yet');
    fill('laps', run.laps, [
      { get: function (l) { return l.lap; } },
      { get: function (l) { return l.time; }, cls: 'wide' },
      { get: function (l) { return l.split; }, cls: 'wide' },
      { get: function (l) { return l.lapTime; } },
      { get: function (l) { return l.driver; }, cls: 'text' },
      { get: function (l) { return l.comment; }, cls: 'text' }
    ], 'No laps yet');
    document.title = (run.last ? run.last.lapTime + ' \u2013 ' : '') + 'Live timing';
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

  function linkState(text, lost) {
    setText('link', text);
    byId('lost').hidden = !lost;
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
    ws.onclose = function () {
      if (socket !== ws) return;
      socket = null;
      clearInterval(resyncTimer);
      lost();
    };
    ws.onerror = function () { /* a close follows */ };
  }

  // Says so at once, then tries again: soon at first, then less often, never in step with the
  // other phones at the wall.
  function lost() {
    linkState('Disconnected', true);
    if (retryTimer) return;
    var delay = Math.min(10000, 500 * Math.pow(2, retries)) * (0.75 + Math.random() * 0.5);
    retries = Math.min(retries + 1, 8);
    retryTimer = setTimeout(connect, delay);
  }

  function wakeUp() {
    if (document.visibilityState !== 'visible') return;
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

  connect();
  requestAnimationFrame(frame);
})();
