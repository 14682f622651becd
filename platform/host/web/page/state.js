// What the page knows of the program's runs, shared by the page's modules;
// the page shows it as orbshiftPage, which tests and the web host read.
export const page = {
  events: [],          // input queued for the web host
  runStartedAt: null,  // when the program started, its code compiled
  firstShownAt: null,  // when the program first showed its screen
  status: null,        // the program's exit status once it ended
  endedAt: null,       // and when
  running: false,      // a run of the program is under way
  saves: 0,            // saves as at a close the page asked for: hidden, left, an export
  storageProblem: null,  // 'blocked', 'refused' or 'full' once storage failed
  replayNotKept: null,   // the same once a replay's item could not be written
  watching: false,     // the run shows the replay in the address
  replayProblem: null,   // why that replay cannot be shown or stopped
  speed: 1,            // the replay's speed: 1, 2 or 4 times its own
  updateReady: false,  // a new version of the page took over: the next run loads it
  challenge: null,     // the daily challenge the next run plays (daily.js)
};
