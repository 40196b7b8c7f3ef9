#!/usr/bin/env node
// The program's web module under node: answers on standard input, the teletype stream on
// standard output and the run's exit status, byte for byte as the native program behind a pipe.
// Usage: node mivok-node.js < answers.txt
'use strict';

const fs = require('fs');
const path = require('path');

const here = __dirname;
const createMivok = require(path.join(here, 'mivok.js'));

// Standard input is read in blocks as the program asks; each read of the program gets the bytes
// of one block (a read that has some ends where the block ends, so that it never waits for
// more while it holds an answer already).
function inputReader() {
  const block = Buffer.alloc(4096);
  let length = 0;
  let at = 0;
  let readEnded = true;  // the last read of the program ended with the block
  let ended = false;
  return () => {
    if (at < length) {
      return block[at++];
    }
    if (!readEnded) {
      readEnded = true;
      return undefined;
    }
    if (ended) {
      return null;
    }
    flushOutput();
    for (;;) {
      try {
        length = fs.readSync(0, block, 0, block.length, null);
        break;
      } catch (e) {
        if (e.code === 'EAGAIN') {
          continue;  // a non-blocking descriptor: wait for it
        }
        if (e.code === 'EOF') {
          length = 0;
          break;
        }
        throw e;
      }
    }
    at = 0;
    if (length === 0) {
      ended = true;
      return null;
    }
    readEnded = false;
    return block[at++];
  };
}

let output = [];
let outputLength = 0;
function flushOutput() {
  if (outputLength === 0) {
    return;
  }
  const bytes = Buffer.from(output.slice(0, outputLength));
  output = [];
  outputLength = 0;
  let done = 0;
  while (done < bytes.length) {
    try {
      done += fs.writeSync(1, bytes, done, bytes.length - done);
    } catch (e) {
      if (e.code !== 'EAGAIN') {
        throw e;
      }
    }
  }
}

function writeOutput(byte) {
  output.push(byte);
  outputLength += 1;
  if (outputLength >= 65536) {
    flushOutput();
  }
}

let errorText = [];
function writeError(byte) {
  errorText.push(byte);
  if (byte === 10) {
    fs.writeSync(2, Buffer.from(errorText));
    errorText = [];
  }
}

createMivok({
  wasmBinary: fs.readFileSync(path.join(here, 'mivok.wasm')),
  stdin: inputReader(),
  stdout: writeOutput,
  stderr: writeError,
}).then((mivok) => {
  const status = mivok.callMain(process.argv.slice(2));
  flushOutput();
  if (errorText.length > 0) {
    fs.writeSync(2, Buffer.from(errorText));
  }
  process.exitCode = status;
});
