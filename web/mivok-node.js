#!/usr/bin/env node
// The program's web module under node: answers on standard input, the teletype stream on
// standard output and the run's exit status, byte for byte as the native program behind a pipe.
// Usage: node mivok-node.js < answers.txt
'use strict';

const fs = require('fs');
const path = require('path');

const here = __dirname;
const createMivok = require(path.join(here, 'mivok.js'));

// errno values of the module's C library for the errors that writing or reading may meet.
const moduleErrno = { EPIPE: 64, EAGAIN: 6, EBADF: 8 };
const moduleEIO = 29;

// Standard input and output go straight to the process's descriptors, a block at a time, so that
// the program's reads and writes (and their failures) are those of the native program.
function connect(mivok) {
  const FS = mivok.FS;
  function failure(e) {
    return new FS.ErrnoError(moduleErrno[e.code] || moduleEIO);
  }
  const input = FS.getStream(0);
  input.stream_ops = Object.assign({}, input.stream_ops, {
    read(stream, buffer, offset, length) {
      for (;;) {
        try {
          return fs.readSync(0, buffer, offset, length, null);
        } catch (e) {
          if (e.code === 'EAGAIN') {
            continue;  // a non-blocking descriptor: wait for it
          }
          if (e.code === 'EOF') {
            return 0;
          }
          throw failure(e);
        }
      }
    },
  });
  for (const fd of [1, 2]) {
    const output = FS.getStream(fd);
    output.stream_ops = Object.assign({}, output.stream_ops, {
      write(stream, buffer, offset, length) {
        for (;;) {
          try {
            return fs.writeSync(fd, buffer, offset, length);
          } catch (e) {
            if (e.code !== 'EAGAIN') {
              throw failure(e);
            }
          }
        }
      },
    });
  }
}

createMivok({ wasmBinary: fs.readFileSync(path.join(here, 'mivok.wasm')) }).then((mivok) => {
  connect(mivok);
  process.exitCode = mivok.callMain(process.argv.slice(2));
});
