// The page around the program: xterm.js shows what the program draws (its sixel pictures through
// the image add-on), every key goes to the program's own line editor (the page echoes nothing),
// and the terminal follows the size of the window.
'use strict';

(function () {
  const element = document.getElementById('terminal');
  const statusLine = document.getElementById('status');
  const againButton = document.getElementById('again');
  const transcriptButton = document.getElementById('save-transcript');
  const screenButton = document.getElementById('save-screen');

  const term = new Terminal({
    cols: 80,
    rows: 26,
    convertEol: true,
    cursorBlink: false,
    fontFamily: 'monospace',
    fontSize: 16,
    scrollback: 0,
    // The program's colours: light grey text on black; the graphics screen's black, light cyan,
    // light magenta and white for the ANSI colours that stand for them.
    theme: {
      background: '#000000',
      foreground: '#aaaaaa',
      black: '#000000',
      brightCyan: '#55ffff',
      brightMagenta: '#ff55ff',
      brightWhite: '#ffffff',
    },
  });
  term.loadAddon(new ImageAddon.ImageAddon({ sixelSupport: true, sixelScrolling: false }));
  term.open(element);
  window.mivokTerminal = term;

  // ---- Keys -------------------------------------------------------------------------------
  const encoder = new TextEncoder();
  let keys = [];        // typed bytes not yet taken by the program
  let waiting = null;   // the program's read, while it waits
  let resized = false;

  function deliver() {
    if (!waiting) {
      return;
    }
    const wake = waiting;
    if (resized) {
      resized = false;
      waiting = null;
      wake('resized');
    } else if (keys.length > 0) {
      waiting = null;
      const bytes = Uint8Array.from(keys);
      keys = [];
      wake(bytes);
    }
  }

  term.onData((data) => {
    for (const byte of encoder.encode(data)) {
      keys.push(byte);
    }
    deliver();
  });
  term.onBinary((data) => {
    for (let i = 0; i < data.length; ++i) {
      keys.push(data.charCodeAt(i) & 0xff);
    }
    deliver();
  });
  // The browser keeps Ctrl-W for itself: Alt-Backspace removes the last word instead.
  term.attachCustomKeyEventHandler((event) => {
    if (event.type === 'keydown' && event.key === 'Backspace' && event.altKey) {
      keys.push(0x17);
      deliver();
      event.preventDefault();
      return false;
    }
    return true;
  });

  // ---- Size -------------------------------------------------------------------------------
  function cellSize() {
    const dimensions = term._core && term._core._renderService &&
      term._core._renderService.dimensions;
    if (dimensions && dimensions.css && dimensions.css.cell.width > 0) {
      return { width: dimensions.css.cell.width, height: dimensions.css.cell.height };
    }
    return { width: 0, height: 0 };
  }

  function fit() {
    const cell = cellSize();
    if (cell.width === 0) {
      return;
    }
    const columns = Math.max(20, Math.floor(element.clientWidth / cell.width));
    const rows = Math.max(8, Math.floor(element.clientHeight / cell.height));
    if (columns !== term.cols || rows !== term.rows) {
      term.resize(columns, rows);
      resized = true;
      deliver();
    }
  }
  window.addEventListener('resize', fit);
  fit();

  // For tests and curious visitors: when the program first waited for keys (milliseconds after
  // the page began to load), and whether it waits with everything drawn.
  let writesPending = 0;
  window.mivokIdle = () => waiting !== null && writesPending === 0;

  const host = {
    write(bytes) {
      writesPending += 1;
      term.write(bytes, () => {
        writesPending -= 1;
      });
    },
    read(timeoutMs) {
      if (window.mivokFirstPrompt === undefined) {
        window.mivokFirstPrompt = performance.now();
      }
      return new Promise((resolve) => {
        waiting = resolve;
        deliver();
        if (waiting === resolve && timeoutMs >= 0) {
          setTimeout(() => {
            if (waiting === resolve) {
              waiting = null;
              resolve('timeout');
            }
          }, timeoutMs);
        }
      });
    },
    size() {
      const cell = cellSize();
      return {
        columns: term.cols,
        rows: term.rows,
        cellWidth: Math.floor(cell.width),
        cellHeight: Math.floor(cell.height),
      };
    },
  };

  // ---- Saving -----------------------------------------------------------------------------
  function download(blob, name) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  }

  // ---- Runs -------------------------------------------------------------------------------
  // The module's functions are called directly: its ccall, while the dialogue waits for keys,
  // would take over the promise of the run itself.
  createMivok({ mivokHost: host }).then((mivok) => {
    transcriptButton.disabled = false;
    screenButton.disabled = false;

    transcriptButton.addEventListener('click', () => {
      const text = mivok.FS.readFile('/transcript.txt');
      download(new Blob([text], { type: 'text/plain' }), 'mivok-transcript.txt');
    });

    // The screen as the program's own picture (the --screens PNG at the sixel scale), encoded by
    // the browser.
    // The screen as a PNG: a promise of its Blob, null before the first run.
    function screenPng() {
      const scale = mivok._mivok_page_scale();
      const pointer = mivok._mivok_page_image(scale);
      if (!pointer) {
        return Promise.resolve(null);
      }
      const width = mivok._mivok_page_image_width();
      const height = mivok._mivok_page_image_height();
      const rgb = mivok.HEAPU8.subarray(pointer, pointer + width * height * 3);
      const canvas = document.createElement('canvas');
      canvas.width = width;
      canvas.height = height;
      const context = canvas.getContext('2d');
      const image = context.createImageData(width, height);
      for (let i = 0, j = 0; i < rgb.length; i += 3, j += 4) {
        image.data[j] = rgb[i];
        image.data[j + 1] = rgb[i + 1];
        image.data[j + 2] = rgb[i + 2];
        image.data[j + 3] = 255;
      }
      context.putImageData(image, 0, 0);
      return new Promise((resolve) => canvas.toBlob(resolve, 'image/png'));
    }
    screenButton.addEventListener('click', () => {
      screenPng().then((blob) => {
        if (blob) {
          download(blob, 'mivok-screen.png');
        }
      });
    });
    // The same PNG as base64, for the tests.
    window.mivokScreenPng = async () => {
      const blob = await screenPng();
      const bytes = new Uint8Array(await blob.arrayBuffer());
      let text = '';
      for (const byte of bytes) {
        text += String.fromCharCode(byte);
      }
      return btoa(text);
    };

    window.mivokWaits = () => mivok._mivok_page_waits();
    window.mivokScale = () => mivok._mivok_page_scale();
    // Where the program's text cursor stands on its screen: {column, row} in its cells.
    window.mivokCursor = () => {
      const at = mivok._mivok_page_cursor();
      return { column: at % 256, row: Math.floor(at / 256) };
    };

    // Keys as if typed, and the teletype text of the run so far: for the tests.
    window.mivokType = (text) => {
      for (const byte of encoder.encode(text)) {
        keys.push(byte);
      }
      deliver();
    };
    window.mivokTranscript = () => Array.from(mivok.FS.readFile('/transcript.txt'));

    async function run() {
      againButton.hidden = true;
      mivok['mivokKeysLeft'] = null;
      window.mivokExitStatus = undefined;
      statusLine.textContent = 'Running';
      term.reset();
      term.focus();
      keys = [];
      const status = await mivok.ccall('mivok_page_run', 'number', [], [], { async: true });
      window.mivokExitStatus = status;
      statusLine.textContent = status === 130 ? 'Interrupted (exit status 130)'
                                              : 'Ended (exit status ' + status + ')';
      againButton.hidden = false;
      againButton.focus();
    }
    againButton.addEventListener('click', run);
    run();
  });
})();
