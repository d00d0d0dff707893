// The live page in the distribution's headless chromium, driven through the DevTools protocol.
// Takes one command a line on standard input and answers "ok ..." or "fail ..." on one line, so
// that the end-to-end script can drive the program and ask what the page shows in between:
//   open URL | state NAME | laps N | running | summary BASE64 | lost | stale | banner BASE64 | live
//   | fits W H | crowd N | shot FILE W H light|dark | snap FILE | paint [TIMES] | stint DRIVER
//   | stints N | chart N | quit
import { createInterface } from 'node:readline';
import puppeteer from 'puppeteer-core';

const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  // The tests run as root, where chromium's sandbox cannot start.
  args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage', '--no-first-run'],
});
// Ended by the test's clean-up (a failure included): the browser goes too, or it would keep the
// test's output open until its time runs out.
process.on('SIGTERM', () => { browser.close().finally(() => process.exit(1)); });
const page = await browser.newPage();
await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true });

const wait = (fn, arg, timeout = 15000) => page.waitForFunction(fn, { timeout, polling: 'raf' }, arg);
const text = (id) => page.$eval('#' + id, (e) => e.textContent);

// The table as the program's copy writes it: the header, then each row, cells TAB-separated. A
// time the page shortens keeps the program's own text as its title.
const tableText = (id) => page.$eval('#' + id, (table) =>
  [...table.rows].map((r) => [...r.cells].map((c) => c.title || c.textContent).join('\t')).join('\n'));
// A change between phone and big screen reloads the page: what is asked next waits until it shows
// the run again.
const viewport = async (width, height) => {
  const big = Number(width) > 800;
  await page.setViewport({ width: Number(width), height: Number(height), deviceScaleFactor: big ? 1 : 2, isMobile: !big, hasTouch: !big });
  await wait(() => document.getElementById('link').textContent === 'Live' &&
    document.querySelector('#drivers tbody td:not(.empty)') !== null);
};

const commands = {
  async open(url) {
    await page.goto(url, { waitUntil: 'load' });
    await wait(() => document.getElementById('link').textContent === 'Live');
    return 'ok';
  },
  async state(name) {
    await wait((n) => document.getElementById('state').textContent === n, name);
    return 'ok';
  },
  // Finished rows in the latest laps; the time from asking to seeing them.
  async laps(count) {
    const asked = Date.now();
    await wait((n) => document.querySelectorAll('#laps tbody tr:not(:has(td.empty))').length === Number(n), count);
    return `ok ${Date.now() - asked} ms`;
  },
  // The read-outs run on the phone between messages.
  async running() {
    const first = await text('total');
    await new Promise((r) => setTimeout(r, 300));
    const later = await text('total');
    if (!/^\d\d:\d\d:\d\d\.\d\d\d$/.test(later) || later <= first) return `fail total ${first} then ${later}`;
    return `ok ${first} ${later}`;
  },
  // The current stint: its driver named, its clock running on the phone between messages.
  async stint(driver) {
    await wait((d) => !document.getElementById('stintBox').hidden &&
      document.getElementById('stintWho').textContent.startsWith(d), driver);
    const first = await text('stint');
    await new Promise((r) => setTimeout(r, 300));
    const later = await text('stint');
    if (!/^\d\d:\d\d:\d\d\.\d\d\d$/.test(later) || later <= first) return `fail stint ${first} then ${later}`;
    return `ok ${await text('stintWho')}`;
  },
  // Stints in the stint table, newest first: their drivers.
  async stints(count) {
    await wait((n) => document.querySelectorAll('#stints tbody tr:not(:has(td.empty))').length === Number(n), count);
    const drivers = await page.$$eval('#stints tbody tr', (rows) => rows.map((r) => r.cells[0].textContent));
    return `ok ${drivers.join('|')}`;
  },
  // The chart's points, drawn by the page in its SVG: how many, and each one's colour in lap order.
  async chart(count) {
    await wait((n) => document.querySelectorAll('#chart .pt').length === Number(n), count);
    const fills = await page.$$eval('#chart .pt', (points) => points.map((p) => p.getAttribute('fill')));
    return `ok ${fills.join(' ')}`;
  },
  async summary(expected) {
    const want = Buffer.from(expected, 'base64').toString('utf8').replace(/\r/g, '').trim();
    const got = (await tableText('drivers')).trim();
    return got === want ? 'ok' : `fail page ${JSON.stringify(got)} program ${JSON.stringify(want)}`;
  },
  async lost() {
    await wait(() => !document.getElementById('lost').hidden);
    return 'ok';
  },
  // The link is gone: the run stays, greyed, and the total stands still.
  async stale() {
    await wait(() => document.body.classList.contains('stale') &&
      getComputedStyle(document.querySelector('main')).opacity < 1);
    const first = await text('total');
    await new Promise((r) => setTimeout(r, 400));
    const later = await text('total');
    return first === later ? `ok ${first}` : `fail the total went on: ${first} then ${later}`;
  },
  async banner(expected) {
    const want = Buffer.from(expected, 'base64').toString('utf8').trim();
    try {
      await wait((w) => !document.getElementById('lost').hidden &&
        document.getElementById('lost').textContent === w, want, 30000);
    } catch (e) {
      return `fail the page says ${JSON.stringify(await text('lost'))}`;
    }
    return 'ok';
  },
  // No table is wider than its section at this size, and no cell runs out of its table.
  async fits(width, height) {
    await viewport(width, height);
    await new Promise((r) => setTimeout(r, 200));
    // Fractions of a pixel are layout's rounding, not a cut column.
    const wide = await page.$$eval('section table', (tables) => tables.flatMap((table) => {
      const section = table.closest('section');
      const room = section.getBoundingClientRect().width;
      const need = table.getBoundingClientRect().width;
      const scrolls = section.scrollWidth > section.clientWidth + 1 || table.scrollWidth > table.clientWidth + 1;
      return need > room + 0.5 || scrolls
        ? [`#${table.id} needs ${need.toFixed(1)} px (scrolling ${section.scrollWidth}) in ${room.toFixed(1)}`] : [];
    }));
    return wide.length ? `fail ${wide.join(', ')}` : 'ok';
  },
  async live() {
    await wait(() => document.getElementById('lost').hidden &&
      document.getElementById('link').textContent === 'Live', null, 30000);
    return 'ok';
  },
  // More pages of the same address from this machine, one after another, up to the last; what
  // the last one's banner says once it has heard from the server. The others close again.
  async crowd(count) {
    const pages = [];
    try {
      for (let i = 0; i < Number(count); i++) {
        const more = await browser.newPage();
        pages.push(more);
        await more.goto(page.url(), { waitUntil: 'load' });
        const last = i === Number(count) - 1;
        // The last one waits for its banner; the others until they are served.
        await more.waitForFunction((l) => (l ? !document.getElementById('lost').hidden
          : document.getElementById('link').textContent === 'Live'), { timeout: 15000, polling: 100 }, last)
          .catch(() => {});
      }
      const last = pages[pages.length - 1];
      return `ok ${await last.$eval('#lost', (e) => (e.hidden ? '(no banner)' : e.textContent))}`;
    } finally {
      for (const more of pages) await more.close();
    }
  },
  // The page as it is now, at the size it has.
  async snap(file) {
    await page.screenshot({ path: file });
    return 'ok';
  },
  async shot(file, width, height, scheme) {
    await viewport(width, height);
    await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: scheme }]);
    await page.screenshot({ path: file });
    return 'ok';
  },
  // First paint of the page on a phone-sized screen, loaded afresh `times` times (0: as it was
  // loaded last), and what the page weighs as served.
  async paint(times = '0') {
    await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
    const paints = [];
    let bytes = Buffer.byteLength(await page.content());
    for (let i = 0; i < Math.max(1, Number(times)); i++) {
      if (Number(times) > 0) {
        const response = await page.goto(page.url(), { waitUntil: 'load' });
        bytes = (await response.buffer()).length;
      }
      paints.push(await page.evaluate(() => new Promise((resolve) => {
        const seen = performance.getEntriesByName('first-contentful-paint')[0];
        if (seen) { resolve(seen.startTime); return; }
        new PerformanceObserver((list) => resolve(list.getEntries()[0].startTime))
          .observe({ type: 'paint', buffered: true });
      })));
    }
    paints.sort((a, b) => a - b);
    const median = paints[Math.floor(paints.length / 2)];
    return `ok first-contentful-paint median ${Math.round(median)} ms, max ${Math.round(paints[paints.length - 1])} ms` +
      ` over ${paints.length} loads; page ${bytes} bytes`;
  },
  async quit() {
    await browser.close();
    process.exit(0);
  },
};

const lines = createInterface({ input: process.stdin });
for await (const line of lines) {
  const [name, ...args] = line.trim().split(/\s+/);
  let answer;
  try {
    answer = commands[name] ? await commands[name](...args) : `fail unknown command ${name}`;
  } catch (e) {
    answer = `fail ${name}: ${String(e.message || e).split('\n')[0]}`;
  }
  process.stdout.write(answer + '\n');
}
await browser.close();
