// The browser build in Debian's headless Chromium, against the native
// headless host: node run.mjs PAGE_FOLDER NATIVE_PROGRAM runs every file of
// the page's tests (each runs alone with the same arguments too).
import './parity.mjs';
import './storage_tabs.mjs';
import './serving_offline.mjs';
import './page_layout.mjs';
import './reading.mjs';
import './progress_stats.mjs';
