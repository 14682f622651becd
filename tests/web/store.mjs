// Store files as the device writes them, for fixtures: a registry file that
// holds one saved-state record, and the record read back out of one.
const RecordSize = 768;
const Tables = 168;          // the top-ten tables' offset in the record
const TopTenNameSize = 16;

function crc32(bytes) {
  let crc = ~0;
  for (const byte of bytes) {
    crc ^= byte;
    for (let bit = 0; bit < 8; bit++) crc = (crc >>> 1) ^ (0xedb88320 & -(crc & 1));
  }
  return ~crc >>> 0;
}

// A game resumed with a full board, so that it ends at once, with `score`.
export function finishedGameStore(score) {
  const record = Buffer.alloc(RecordSize);
  record.writeUInt32LE(score, 0);
  record[4] = 1;    // a round of one attempt: the record holds a game
  record[135] = 1;  // game type
  record[137] = 1;  // sound on
  const body = Buffer.from(`key HKEY_LOCAL_MACHINE\\Media%20settings\nvalue Screen 3 ${RecordSize} ${record.toString('hex')}\n`);
  const header = `ORBSHIFT-REGISTRY 1 ${body.length} ${crc32(body).toString(16).padStart(8, '0')}\n`;
  return Buffer.concat([Buffer.from(header), body]);
}

// The saved-state record a store file holds.
export function storedRecord(store) {
  const value = /\nvalue Screen 3 768 ([0-9a-f]+)\n/.exec(store.toString('latin1'));
  if (!value) throw new Error('the store holds no record');
  return Buffer.from(value[1], 'hex');
}

// The first name of the first top-ten table in a store file, as Latin-1 text.
export function firstTopTenName(store) {
  const name = storedRecord(store).subarray(Tables, Tables + TopTenNameSize);
  return name.toString('latin1').replace(/\0.*$/s, '');
}
