#!/usr/bin/env node
// The page in a real browser: the static folder served by a plain file server on the loopback
// interface, Debian's Chromium driven headless through puppeteer-core, the README's session typed
// key by key. Checks the page's size (every file gzipped, at most 300 KB), that the first screen
// comes (and tells how soon), that the result screen of circuit 10 shows the program's own picture
// (the --screens PNG of the native program at the same scale, except in the cell of the cursor
// and within 3 levels per colour channel: sixel gives colours in percent) and that "save screen
// as PNG" gives that PNG, that the run ends with the stop line, exit status 0 and "start again";
// then Alt-Backspace, a smaller window, Ctrl-C, the transcripts of many sessions typed into the
// page against the native program's, and that no request went to another host.
//
//   node web/browser_test.js WEB_DIR NATIVE_MIVOK
'use strict';

const { spawn, spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const puppeteer = require('puppeteer-core');

const webDir = path.resolve(process.argv[2] || 'build/web');
const native = path.resolve(process.argv[3] || 'build/default/mivok');
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
const root = path.resolve(__dirname, '..');
const session = ['5,5', '1', '', '50', '100', '', '5'];
const generatedSessions = Number(process.env.MIVOK_PAGE_SESSIONS || 1500);
const resultWait = 6;  // the circuit 10 result screen is the program's sixth wait

let passed = 0;
let failed = 0;
function check(ok, what) {
  if (ok) {
    passed += 1;
    console.log('ok   ' + what);
  } else {
    failed += 1;
    console.log('FAIL ' + what);
  }
}

// A static file server on the loopback interface and a free port: Python's, as a user would
// run it.
function serve(dir) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', ['-u', '-m', 'http.server', '--bind', '127.0.0.1',
                                     '--directory', dir, '0'], { stdio: ['ignore', 'pipe', 'pipe'] });
    let text = '';
    const timer = setTimeout(() => reject(new Error('the file server did not start')), 10000);
    server.stdout.on('data', (chunk) => {
      text += chunk;
      const match = /port (\d+)/.exec(text);
      if (match) {
        clearTimeout(timer);
        resolve({ server, port: Number(match[1]) });
      }
    });
    server.on('exit', () => reject(new Error('the file server ended')));
  });
}

// The native program's snapshot of the result screen at `scale`, as an RGB buffer.
function nativeSnapshot(scale, dir) {
  const run = spawnSync(native, ['--screens', dir, '--scale', String(scale)],
                        { input: session.join('\n') + '\n' });
  if (run.status !== 0) {
    throw new Error('the native program ended with ' + run.status);
  }
  return path.join(dir, String(resultWait).padStart(4, '0') + '.png');
}

async function waitForWaits(page, count) {
  await page.waitForFunction((n) => window.mivokWaits && window.mivokWaits() >= n &&
                                    window.mivokIdle(),
                             { timeout: 20000 }, count);
  // A moment for the terminal to paint what it has taken.
  await new Promise((r) => setTimeout(r, 300));
}

// Compares two PNGs (base64) in the browser, which decodes them: the count of pixels that differ
// by more than `tolerance` in a colour channel and the largest difference, the cell
// {column, row, size} left out; or the sizes when they differ.
async function comparePngs(page, gotBase64, wantBase64, skip, tolerance) {
  return page.evaluate(async (got, want, cell, limit) => {
    async function pixels(b64) {
      const image = new Image();
      await new Promise((resolve, reject) => {
        image.onload = resolve;
        image.onerror = () => reject(new Error('a PNG that the browser cannot decode'));
        image.src = 'data:image/png;base64,' + b64;
      });
      const canvas = document.createElement('canvas');
      canvas.width = image.width;
      canvas.height = image.height;
      const context = canvas.getContext('2d');
      context.drawImage(image, 0, 0);
      return context.getImageData(0, 0, image.width, image.height);
    }
    const a = await pixels(got);
    const b = await pixels(want);
    if (a.width !== b.width || a.height !== b.height) {
      return { sizes: [a.width, a.height, b.width, b.height] };
    }
    let differing = 0;
    let largest = 0;
    for (let y = 0; y < a.height; ++y) {
      for (let x = 0; x < a.width; ++x) {
        if (Math.floor(x / cell.size) === cell.column && Math.floor(y / cell.size) === cell.row) {
          continue;
        }
        const i = (y * a.width + x) * 4;
        const d = Math.max(Math.abs(a.data[i] - b.data[i]), Math.abs(a.data[i + 1] - b.data[i + 1]),
                           Math.abs(a.data[i + 2] - b.data[i + 2]));
        largest = Math.max(largest, d);
        if (d > limit) {
          differing += 1;
        }
      }
    }
    return { differing, largest };
  }, gotBase64, wantBase64, skip, tolerance);
}

// The text of the page's terminal, row by row.
async function terminalText(page) {
  return page.evaluate(() => {
    const buffer = window.mivokTerminal.buffer.active;
    const lines = [];
    for (let i = 0; i < buffer.length; ++i) {
      lines.push(buffer.getLine(i).translateToString(true));
    }
    return lines.join('\n');
  });
}

// Sessions typed into the page: the README's, the dialogue fuzzer's seed corpus, the inputs
// that once broke the program and 1,500 generated from the corpus (MIVOK_PAGE_SESSIONS). Each run's teletype text ("save transcript") must be the native program's
// standard output for the same answers, byte for byte, with the same exit status. Sessions with
// characters that a terminal's keyboard does not send as they stand (control characters, bytes
// above 127) are left out: the page's line editor takes keys as a terminal's does.
async function transcriptsInPage(page) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'mivok-page-sessions-'));
  try {
    const corpus = path.join(root, 'fuzz', 'corpus', 'dialogue');
    spawnSync('python3', [path.join(root, 'tests', 'web', 'generate_sessions.py'), corpus, dir,
                          String(generatedSessions)]);
    const sessions = [['readme-session', Buffer.from(session.join('\n') + '\n')]];
    for (const folder of [corpus, path.join(root, 'tests', 'data', 'bad')]) {
      for (const name of fs.readdirSync(folder).sort()) {
        sessions.push([name, fs.readFileSync(path.join(folder, name))]);
      }
    }
    for (const name of fs.readdirSync(dir).sort()) {
      sessions.push([name, fs.readFileSync(path.join(dir, name))]);
    }
    let same = 0;
    let skipped = 0;
    const different = [];
    for (const [name, answers] of sessions) {
      if (answers.some((b) => b !== 10 && (b < 32 || b > 126))) {
        skipped += 1;
        continue;
      }
      const nativeRun = spawnSync(native, [], { input: answers });
      // Enter for each line end; Ctrl-D on the empty line after the last answer ends the input.
      let keys = answers.toString('latin1').replace(/\n/g, '\r');
      if (keys.length > 0 && !keys.endsWith('\r')) {
        keys += '\r';
      }
      keys += '\x04';
      const waits = await page.evaluate(() => window.mivokWaits());
      await page.click('#again');
      await page.waitForFunction((n) => window.mivokWaits() > n, { timeout: 20000 }, waits);
      await page.evaluate((k) => window.mivokType(k), keys);
      await page.waitForFunction(() => window.mivokExitStatus !== undefined, { timeout: 20000 });
      const pageRun = await page.evaluate(() => ({ status: window.mivokExitStatus,
                                                   text: window.mivokTranscript() }));
      if (pageRun.status === nativeRun.status &&
          Buffer.from(pageRun.text).equals(nativeRun.stdout)) {
        same += 1;
      } else {
        different.push(name + ' (exit status ' + nativeRun.status + ' natively, ' +
                       pageRun.status + ' in the page)');
      }
    }
    console.log('transcripts in the page: ' + same + ' the same as the native program\'s, ' +
                different.length + ' different, ' + skipped + ' left out');
    check(different.length === 0 && same > 0,
          'the transcripts in the page are the native program\'s' +
          (different.length ? ': not ' + different.join(', ') : ''));
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

async function main() {
  // Every served file, gzip -9, added up.
  let gzipped = 0;
  let plain = 0;
  for (const name of fs.readdirSync(webDir)) {
    const bytes = fs.readFileSync(path.join(webDir, name));
    plain += bytes.length;
    gzipped += zlib.gzipSync(bytes, { level: 9 }).length;
  }
  console.log('the page: ' + fs.readdirSync(webDir).length + ' files, ' + plain + ' bytes, ' +
              gzipped + ' gzipped');
  check(gzipped <= 300 * 1024, 'the page is at most 300 KB gzipped');

  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'mivok-chromium-'));
  const shots = fs.mkdtempSync(path.join(os.tmpdir(), 'mivok-screens-'));
  const { server, port } = await serve(webDir);
  const origin = 'http://127.0.0.1:' + port;
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                '--user-data-dir=' + profile, '--window-size=1100,900'];
  if (process.getuid && process.getuid() === 0) {
    args.push('--no-sandbox');
  }
  const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args,
                                           protocolTimeout: 60000,
                                           defaultViewport: { width: 1100, height: 900 } });
  try {
    const page = await browser.newPage();
    const foreign = [];
    page.on('request', (request) => {
      const url = request.url();
      if (!url.startsWith(origin + '/') && !url.startsWith('data:') && !url.startsWith('blob:')) {
        foreign.push(url);
      }
    });
    const errors = [];
    page.on('pageerror', (e) => errors.push(String(e)));

    await page.goto(origin + '/', { waitUntil: 'load' });
    await waitForWaits(page, 1);
    const firstPrompt = await page.evaluate(() => window.mivokFirstPrompt);
    // A measurement, not a check: the machine may be busy.
    console.log('first prompt after ' + firstPrompt.toFixed(0) +
                ' ms from the start of the load (cold: a new profile, a new server)');
    const banner = await terminalText(page);
    check(banner.includes('Choose format of input and load impedance:'),
          'the first screen of the dialogue is shown');

    for (let i = 0; i < session.length; ++i) {
      await page.keyboard.type(session[i]);
      await page.keyboard.press('Enter');
      if (i + 2 === resultWait) {
        await waitForWaits(page, resultWait);
        const scale = await page.evaluate(() => window.mivokScale());
        const cursor = await page.evaluate(() => window.mivokCursor());
        const width = 320 * scale;
        const height = 200 * scale;
        const expectedFile = nativeSnapshot(scale, shots);
        const want = fs.readFileSync(expectedFile).toString('base64');
        const cell = { column: cursor.column, row: cursor.row, size: 8 * scale };
        // The terminal may stand at a fraction of a pixel (the text above it): the picture is
        // taken from the whole pixel on either side, and the better placement counts.
        // The browser paints the picture (and may move the terminal) in its own time: a few
        // looks a moment apart, each at where the terminal stands then.
        let result = null;
        let shot = null;
        for (let look = 0; look < 20 && !(result && result.differing === 0); ++look) {
          if (look > 0) {
            await new Promise((r) => setTimeout(r, 300));
          }
          const box = await page.evaluate(() => {
            const r = document.querySelector('#terminal .xterm-screen').getBoundingClientRect();
            return { x: r.left, y: r.top };
          });
          for (const x of new Set([Math.floor(box.x), Math.ceil(box.x)])) {
            for (const y of new Set([Math.floor(box.y), Math.ceil(box.y)])) {
              const candidate = await page.screenshot({ clip: { x, y, width, height },
                                                        encoding: 'base64' });
              const compared = await comparePngs(page, candidate, want, cell, 3);
              if (!result || (!compared.sizes &&
                              (result.sizes || compared.differing < result.differing))) {
                result = compared;
                shot = candidate;
              }
            }
          }
        }
        check(!result.sizes, 'the native snapshot has the size of the picture in the page' +
              (result.sizes ? ' (' + result.sizes.join(', ') + ')' : ''));
        const differing = result.sizes ? -1 : result.differing;
        console.log('result screen at scale ' + scale + ': ' + width + ' x ' + height +
                    ' pixels, ' + differing + ' differ by more than 3 levels (largest difference ' +
                    result.largest + '), the cursor cell ' + cursor.column + ',' + cursor.row +
                    ' left out');
        check(differing === 0, 'the result screen in the page is the native snapshot');
        // "Save screen as PNG" gives the snapshot itself, the cursor left out as there.
        const saved = await page.evaluate(() => window.mivokScreenPng());
        const savedResult = await comparePngs(page, saved, want, { column: -1, row: -1, size: 1 }, 0);
        check(!savedResult.sizes && savedResult.differing === 0,
              '"save screen as PNG" gives the native snapshot, pixel for pixel' +
              (savedResult.sizes ? ' (sizes ' + savedResult.sizes.join(', ') + ')'
                                 : ' (' + savedResult.differing + ' pixels differ)'));
        if (differing !== 0) {
          fs.writeFileSync(path.join(os.tmpdir(), 'mivok-page-result.png'), Buffer.from(shot, 'base64'));
        }
      }
    }
    await page.waitForFunction(() => window.mivokExitStatus !== undefined, { timeout: 20000 });
    const end = await page.evaluate(() => ({ status: window.mivokExitStatus,
                                             again: !document.getElementById('again').hidden }));
    check((await terminalText(page)).includes('Stop - Program terminated.'),
          'the stop line is shown at the end');
    check(end.status === 0, 'the run ends with exit status 0');
    check(end.again, 'the "start again" button is offered');

    // Again, with the word erased by Alt-Backspace (the browser keeps Ctrl-W), then Ctrl-C.
    const waitsBefore = await page.evaluate(() => window.mivokWaits());
    await page.click('#again');
    await waitForWaits(page, waitsBefore + 1);
    await page.keyboard.type('5,5 12');
    await page.keyboard.down('Alt');
    await page.keyboard.press('Backspace');
    await page.keyboard.up('Alt');
    await page.keyboard.type('x');
    await page.waitForFunction(() => window.mivokIdle(), { timeout: 20000 });
    await new Promise((r) => setTimeout(r, 300));
    const typed = (await terminalText(page)).split('\n').find((l) => l.includes('Format of input'));
    check(typed !== undefined && /= 5,5 x\s*$/.test(typed),
          'Alt-Backspace removes the last word typed (' + JSON.stringify(typed) + ')');
    // The terminal follows the window: smaller, it has fewer cells, the picture a smaller scale,
    // and the screen is drawn again with the answer being typed.
    const before = await page.evaluate(() => [window.mivokTerminal.cols, window.mivokScale()]);
    await page.setViewport({ width: 700, height: 560 });
    await page.waitForFunction((cols) => window.mivokTerminal.cols < cols && window.mivokIdle(),
                               { timeout: 20000 }, before[0]);
    await new Promise((r) => setTimeout(r, 300));
    const after = await page.evaluate(() => [window.mivokTerminal.cols, window.mivokScale()]);
    const redrawn = (await terminalText(page)).split('\n').find((l) => l.includes('Format of input'));
    check(after[1] < before[1] && redrawn !== undefined && /= 5,5 x\s*$/.test(redrawn),
          'a smaller window: ' + before[0] + ' then ' + after[0] + ' columns, picture scale ' +
          before[1] + ' then ' + after[1] + ', the prompt drawn again');
    await page.setViewport({ width: 1100, height: 900 });
    await page.keyboard.down('Control');
    await page.keyboard.press('KeyC');
    await page.keyboard.up('Control');
    await page.waitForFunction(() => window.mivokExitStatus === 130, { timeout: 20000 });
    const interrupted = await page.evaluate(() => ({
      status: document.getElementById('status').textContent,
      again: !document.getElementById('again').hidden }));
    check(interrupted.again && interrupted.status.includes('130'),
          'Ctrl-C ends the run with status 130 and offers "start again" (' +
          interrupted.status + ')');
    await transcriptsInPage(page);

    check(foreign.length === 0, 'every request goes to the local server' +
          (foreign.length ? ' (not: ' + foreign.join(' ') + ')' : ''));
    check(errors.length === 0, 'no script error in the page' + (errors.length ? ': ' + errors.join('; ') : ''));
  } finally {
    await browser.close();
    server.kill();
    fs.rmSync(profile, { recursive: true, force: true });
    fs.rmSync(shots, { recursive: true, force: true });
  }
  console.log('browser: ' + passed + ' passed, ' + failed + ' failed');
  process.exitCode = failed === 0 ? 0 : 1;
}

main().catch((e) => {
  console.log('FAIL the browser test could not run: ' + (e && e.stack ? e.stack : e));
  console.log('browser: ' + passed + ' passed, ' + (failed + 1) + ' failed');
  process.exitCode = 1;
});
