// The functions the program imports from the page (src/web/host.h). The page gives the module a
// `mivokHost` object: write(bytes), read(timeoutMs) -> Promise of a Uint8Array of typed keys,
// the string "resized" or, when timeoutMs is not negative and that long passed without a key,
// "timeout"; and size() -> {columns, rows, cellWidth, cellHeight}.
mergeInto(LibraryManager.library, {
  mivok_host_write: function (data, length) {
    Module['mivokHost'].write(HEAPU8.slice(data, data + length));
  },
  mivok_host_read: function (buffer, capacity, timeoutMs) {
    return Asyncify.handleSleep(function (wakeUp) {
      var take = function (keys) {
        if (keys === 'resized') {
          wakeUp(-1);
          return;
        }
        if (keys === 'timeout') {
          wakeUp(-2);
          return;
        }
        if (keys.length > capacity) {
          Module['mivokKeysLeft'] = keys.subarray(capacity);
          keys = keys.subarray(0, capacity);
        }
        HEAPU8.set(keys, buffer);
        wakeUp(keys.length);
      };
      var left = Module['mivokKeysLeft'];
      if (left && left.length > 0) {
        Module['mivokKeysLeft'] = null;
        take(left);
        return;
      }
      Module['mivokHost'].read(timeoutMs).then(take);
    });
  },
  mivok_host_size: function (columns, rows, cellWidth, cellHeight) {
    var size = Module['mivokHost'].size();
    HEAP32[columns >> 2] = size.columns;
    HEAP32[rows >> 2] = size.rows;
    HEAP32[cellWidth >> 2] = size.cellWidth;
    HEAP32[cellHeight >> 2] = size.cellHeight;
  },
});
