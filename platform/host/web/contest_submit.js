// "Submit best result": sends the best result of the level the game is set
// to, with the replay the store kept for it, to the contest server whose
// address the build set, through its API; the answer shows under the link.
(function () {
  'use strict';
  var server = '@ORBSHIFT_CONTEST_SERVER@';
  var levels = ['Novice', 'Expert', 'Master'];
  // The saved record's fields (see store/saved_state.h).
  var recordSize = 768, levelAt = 136, tablesAt = 168, tableSize = 200, entrySize = 20;
  // The contest code's constants (store/contest_code.h).
  var levelOffset = 0x31, checkModulus = 251, masks = [0xA7, 0x3C, 0x91, 0x5E, 0xD2, 0x68];

  function contestCode(level, score) {
    var bytes = [0, level + levelOffset, score >>> 24, (score >>> 16) & 255, (score >>> 8) & 255, score & 255];
    bytes[0] = (bytes[1] + bytes[2] + bytes[3] + bytes[4] + bytes[5]) % checkModulus;
    var text = '';
    for (var k = 0; k < 6; k++) {
      bytes[k] ^= masks[k];
      if (k > 0) bytes[k] ^= bytes[k - 1];
      text += (bytes[k] < 16 ? '0' : '') + bytes[k].toString(16).toUpperCase();
    }
    return text;
  }

  // The record in the store's text: the value "Screen" of the key "Media settings".
  function savedRecord(folder) {
    var store = orbshiftPage.item(folder + '/registry');
    if (!store) return null;
    var text = new TextDecoder().decode(store);
    var found = /\nkey HKEY_LOCAL_MACHINE\\Media%20settings\n(?:value [^\n]*\n)*?value Screen 3 768 ([0-9a-f]{1536})\n/i.exec(text);
    if (!found) return null;
    var record = new Uint8Array(recordSize);
    for (var i = 0; i < recordSize; i++) record[i] = parseInt(found[1].substr(2 * i, 2), 16);
    return record;
  }

  // The top-ten replay of the level's first place, when it was kept for that entry.
  function keptReplay(folder, level, entry) {
    var bytes = orbshiftPage.item(folder + '/replays/' + level + '-0.orbr');
    var kept = bytes ? bytes.length - 4 - 22 : -1;
    if (kept < 0 || bytes[kept] !== 2 || bytes[kept + 1] !== level) return null;
    for (var k = 0; k < entrySize; k++) if (bytes[kept + 2 + k] !== entry[k]) return null;
    return bytes;
  }

  function submission() {
    var folder = orbshiftPage.storeFolder || 'orbshift';
    var record = savedRecord(folder);
    if (!record) return { problem: 'No saved result yet: finish a game first.' };
    var level = Math.min(record[levelAt], 2);
    var entry = record.subarray(tablesAt + level * tableSize, tablesAt + level * tableSize + entrySize);
    var score = (entry[16] | entry[17] << 8 | entry[18] << 16 | entry[19] << 24) >>> 0;
    if (score === 0) return { problem: 'No result at ' + levels[level] + ' yet.' };
    var name = '';
    for (var k = 0; k < 12 && entry[k] !== 0; k++) name += String.fromCharCode(entry[k]);
    var replay = keptReplay(folder, level, entry);
    return { name: name, code: contestCode(level, score), replay: replay ? orbshiftPage.base64(replay) : '' };
  }

  function answerText(answer) {
    if (answer.accepted) {
      return 'Accepted: ' + answer.level + ', score ' + answer.score + ', rank ' + answer.rank +
        (answer.verified ? ', verified by its replay.' : ', not verified (no replay).');
    }
    return 'Not accepted: ' + answer.reason + '.';
  }

  function submit(event) {
    event.preventDefault();
    var shown = document.getElementById('contest-answer');
    var sent = submission();
    if (sent.problem) { shown.textContent = sent.problem; return; }
    shown.textContent = 'Sending...';
    fetch(server + '/api/submissions', {
      method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(sent),
    }).then(function (response) { return response.json(); })
      .then(function (answer) { shown.textContent = answerText(answer); })
      .catch(function () { shown.textContent = 'The contest server cannot be reached.'; });
  }

  var link = document.getElementById('contest-submit');
  link.href = server + '/contest';
  link.addEventListener('click', submit);
})();
