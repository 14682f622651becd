// The web host's calls into the page, and the program's answers to it (the
// page's modules keep their state in orbshiftPage, page/state.js).
mergeInto(LibraryManager.library, {
  orbshift_query_value: function (name) {
    var value = new URLSearchParams(location.search).get(UTF8ToString(name));
    if (value === null) return 0;
    var size = lengthBytesUTF8(value) + 1;
    var text = _malloc(size);
    stringToUTF8(value, text, size);
    return text;
  },

  orbshift_hash_value__deps: ['$stringToNewUTF8'],
  orbshift_hash_value: function (name) {
    var value = new URLSearchParams(location.hash.slice(1)).get(UTF8ToString(name));
    return value === null ? 0 : stringToNewUTF8(value);
  },

  orbshift_page_path__deps: ['$stringToNewUTF8'],
  orbshift_page_path: function () {
    return stringToNewUTF8(location.pathname);
  },

  orbshift_present: function (rgba, left, top, width, height) {
    orbshiftPage.present(HEAPU8.subarray(rgba, rgba + 240 * 320 * 4), left, top, width, height);
  },

  orbshift_pending_events: function () {
    return orbshiftPage.events.length;
  },

  orbshift_take_event: function (fields) {
    var event = orbshiftPage.events.shift();
    if (!event) return 0;
    HEAP32.set(event, fields >> 2);
    return 1;
  },

  orbshift_wait: function (milliseconds) {
    return Asyncify.handleSleep(function (wakeUp) {
      orbshiftPage.waitForInput(milliseconds, wakeUp);
    });
  },

  orbshift_wake: function () {
    orbshiftPage.wake();
  },

  orbshift_speed: function () {
    return orbshiftPage.speed;
  },

  orbshift_want_text: function (wanted) {
    orbshiftPage.wantText(wanted !== 0);
  },

  orbshift_play: function (wave, size, resourceId) {
    orbshiftPage.play(HEAPU8.slice(wave, wave + size), resourceId);
  },

  orbshift_claim_store: function (name) {
    var key = UTF8ToString(name);
    return Asyncify.handleSleep(function (wakeUp) {
      orbshiftPage.claimStore(key, function (owner) { wakeUp(owner ? 1 : 0); });
    });
  },

  orbshift_item_size: function (key) {
    var item = orbshiftPage.item(UTF8ToString(key));
    return item === undefined ? -2 : item === null ? -1 : item.length;
  },

  orbshift_item_bytes: function (key, bytes) {
    HEAPU8.set(orbshiftPage.item(UTF8ToString(key)), bytes);
  },

  orbshift_set_item: function (key, bytes, size) {
    return orbshiftPage.setItem(UTF8ToString(key), HEAPU8.subarray(bytes, bytes + size)) ? 1 : 0;
  },

  orbshift_remove_item: function (key) {
    orbshiftPage.removeItem(UTF8ToString(key));
  },

  orbshift_cursor: function (shown, left, top, width, height, edge, colour, target) {
    orbshiftPage.cursor(shown !== 0, left, top, width, height, edge, colour, target);
  },

  orbshift_traced: function (line) {
    orbshiftPage.traced(UTF8ToString(line));
  },

  orbshift_dialog_shown: function (texts) {
    orbshiftPage.tell(UTF8ToString(texts));
  },

  orbshift_read_out: function (text) {
    orbshiftPage.tell(UTF8ToString(text));
  },

  orbshift_leave_keyboard: function () {
    orbshiftPage.leaveKeyboard();
  },

  orbshift_saved: function () {
    orbshiftPage.saved();
  },

  orbshift_take_challenge: function (fields) {
    var challenge = orbshiftPage.takeChallenge();
    if (!challenge) return 0;
    HEAPU32.set([challenge.id, challenge.day, challenge.type, challenge.level, challenge.seed], fields >> 2);
    return 1;
  },

  orbshift_challenge_ended: function (replay, size) {
    orbshiftPage.challengeEnded(HEAPU8.slice(replay, replay + size));
  },

  orbshift_ended: function (status) {
    orbshiftPage.ended(status);
  },

  // The program's answer when the page reads the game (shell/game_view.h).
  orbshift_game_viewed: function (view, size) {
    orbshiftPage.gameViewed(HEAPU8.slice(view, view + size));
  },

  orbshift_import_size: function () {
    var file = orbshiftPage.fileToImport();
    return file ? file.length : -1;
  },

  orbshift_import_bytes: function (bytes) {
    HEAPU8.set(orbshiftPage.fileToImport(), bytes);
  },

  orbshift_imported: function (message) {
    orbshiftPage.imported(UTF8ToString(message));
  },

  // The program's answers when the page asks for the statistics and the progress file.
  orbshift_stats_row: function (cells, cellCount, scores, dates, scoreCount) {
    var texts = [];
    for (var i = 0; i < cellCount; i++) texts.push(UTF8ToString(HEAPU32[(cells >> 2) + i]));
    orbshiftPage.statsRowFound(texts, Array.from(HEAPU32.subarray(scores >> 2, (scores >> 2) + scoreCount)),
                               Array.from(HEAPU32.subarray(dates >> 2, (dates >> 2) + scoreCount)));
  },

  orbshift_progress_file: function (bytes, size, problem) {
    orbshiftPage.progressFileFound(HEAPU8.slice(bytes, bytes + size), UTF8ToString(problem));
  },

  // The program's answer when the page asks for its contest entry.
  orbshift_contest_entry: function (level, levelName, score, code, name, replay, replaySize) {
    orbshiftPage.contestEntryFound({
      level: level, levelName: UTF8ToString(levelName), score: score >>> 0, code: UTF8ToString(code),
      name: UTF8ToString(name), replay: HEAPU8.slice(replay, replay + replaySize),
    });
  },
});
