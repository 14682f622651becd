// The page around the program: the canvas at the largest whole-number
// scale, input queued for the web host, WebAudio, the store in local storage,
// the save when the page hides or goes, and what the page says: loading,
// failures, storage that cannot keep the game, the program's end.
'use strict';

var orbshiftPage = (function () {
  var Width = 240, Height = 320;
  // Event kinds in the order of the web host's PageEventKind.
  var PointerDown = 0, PointerUp = 1, PointerMove = 2, KeyDown = 3, KeyUp = 4, Text = 5, Wheel = 6,
      FocusLost = 7, FocusGained = 8, Suspend = 9, Close = 10;
  // Modifier bits of the device.
  var ModAlt = 1, ModControl = 2, ModShift = 4;
  var VirtualKeys = {
    Backspace: 0x08, Tab: 0x09, Enter: 0x0D, Escape: 0x1B, ArrowLeft: 0x25, ArrowUp: 0x26,
    ArrowRight: 0x27, ArrowDown: 0x28, Delete: 0x2E, Home: 0x24, End: 0x23, PageUp: 0x21,
    PageDown: 0x22, Shift: 0x10, Control: 0x11, Alt: 0x12, ' ': 0x20, F1: 0x70, F10: 0x79,
    ContextMenu: 0x5D,
  };
  var Levels = ['Novice', 'Expert', 'Master'];
  var CursorColour = '#ffd800', CursorWidth = 2;

  var canvas = document.getElementById('screen');
  var context = canvas.getContext('2d', { alpha: false });
  var notice = document.getElementById('notice');
  var noticeText = document.getElementById('notice-text');
  var noticeAction = document.getElementById('notice-action');
  var loading = document.getElementById('loading');
  // What an on-screen keyboard types lands here; it keeps one blank, so that
  // a backspace always has something to delete.
  var keyboard = document.getElementById('keyboard');
  var KeyboardBlank = ' ';
  var page = {
    events: [],
    runStartedAt: null,  // when the program started, its code compiled
    firstShownAt: null,  // when the program first showed its screen
    status: null,        // the program's exit status once it ended
    endedAt: null,       // and when
    saves: 0,            // saves made because the page hid or went
    storageProblem: null,  // 'blocked', 'refused' or 'full' once storage failed
  };
  var status = document.getElementById('status');
  var waiter = null, waitTimer = null, stylusHeld = false, textWanted = false;
  // The picture last presented and the keyboard cursor drawn over it.
  var picture = null, cursorShown = null, level = null;
  // Escape gave the keyboard back: keys are the page's until the game is focused again.
  var keysLeft = false;
  var audio = null, sounds = {}, playing = null, resuming = null;
  var running = false, heldLocks = {}, waitingLocks = {}, fitted = null;

  // The scale comes from the layout viewport less the notice, whole device
  // pixels for every screen pixel and the canvas's corner on a device pixel.
  // An on-screen keyboard shortens the window while an edit takes text: the
  // scale then stays.
  function fit() {
    var ratio = window.devicePixelRatio || 1;
    var root = document.documentElement, style = getComputedStyle(document.body);
    var insetLeft = parseFloat(style.paddingLeft) || 0, insetTop = parseFloat(style.paddingTop) || 0;
    var width = root.clientWidth - insetLeft - (parseFloat(style.paddingRight) || 0);
    var height = root.clientHeight - insetTop - (parseFloat(style.paddingBottom) || 0) - notice.offsetHeight;
    var scale = Math.max(1, Math.floor(Math.min(width * ratio / Width, height * ratio / Height)));
    var keyboardShown = textWanted && fitted && fitted.width === width && height < fitted.height;
    if (keyboardShown) scale = Math.max(scale, fitted.scale);
    else fitted = { width: width, height: height, scale: scale };
    var left = Math.max(0, Math.round((insetLeft + (width - Width * scale / ratio) / 2) * ratio));
    var top = Math.max(0, Math.round((insetTop + notice.offsetHeight + (height - Height * scale / ratio) / 2) * ratio));
    canvas.style.width = (Width * scale / ratio) + 'px';
    canvas.style.height = (Height * scale / ratio) + 'px';
    canvas.style.left = (left / ratio) + 'px';
    canvas.style.top = (keyboardShown ? Math.round((insetTop + notice.offsetHeight) * ratio) / ratio : top / ratio) + 'px';
    // What the page shows under the game follows it.
    var below = document.getElementById('contest');
    if (below) below.style.top = (parseFloat(canvas.style.top) + Height * scale / ratio) + 'px';
  }

  // One line above the game, never over it; an action button when it offers one.
  function say(text, action, onAction) {
    noticeText.textContent = text;
    noticeAction.textContent = action || '';
    noticeAction.onclick = onAction || null;
    notice.hidden = !text;
    fit();
  }

  // Once a run: storage blocked, refused or full keeps nothing of this game.
  function storageFailed(problem) {
    if (page.storageProblem) return;
    page.storageProblem = problem;
    var why = { blocked: 'this browser blocks storage for this site',
                full: 'the browser\'s storage for this site is full',
                refused: 'the browser refused to store it' }[problem];
    say('Your game cannot be saved: ' + why + '.');
  }

  // The first failure says what went wrong; what follows from it says less.
  function failed(text) {
    if (loading.className === 'failed') return;
    loading.textContent = text;
    loading.hidden = false;
    loading.className = 'failed';
    canvas.hidden = true;
  }

  function queue(event) {
    page.events.push(event);
    page.wake();
  }

  function modifiers(event) {
    return (event.altKey ? ModAlt : 0) | (event.ctrlKey ? ModControl : 0) | (event.shiftKey ? ModShift : 0);
  }

  function screenPoint(event) {
    var box = canvas.getBoundingClientRect();
    return { x: Math.floor((event.clientX - box.left) * Width / box.width),
             y: Math.floor((event.clientY - box.top) * Height / box.height) };
  }

  function pointer(kind, event) {
    var at = screenPoint(event);
    queue([kind, at.x, at.y, 0, 0, 0, 0]);
  }

  // A finger dragged up or down scrolls the text under it as the wheel
  // does, one notch for every NotchPixels screen pixels; the press that
  // began the drag is let go off the screen, so that nothing is tapped.
  var NotchPixels = 39, DragStart = 6;  // three lines of the dialog font, as a notch scrolls
  var drag = null;
  function fingerMoved(event) {
    var at = screenPoint(event);
    if (!drag.scrolling && Math.abs(at.y - drag.y) < DragStart) return false;
    if (!drag.scrolling) {
      drag.scrolling = true;
      queue([PointerUp, -1, -1, 0, 0, 0, 0]);
    }
    var notches = Math.trunc((at.y - drag.y) / NotchPixels);
    if (notches) {
      queue([Wheel, drag.x, drag.startY, 0, 0, 0, notches]);
      drag.y += notches * NotchPixels;
    }
    return true;
  }

  // The context starts in the tap that asked for sound; cues asked for while
  // it resumes play once it runs.
  function startAudio() {
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    if (!audio) {
      try { audio = new Context(); } catch (e) { return; }
    }
    if (audio.state !== 'running' && !resuming) {
      resuming = audio.resume().catch(function () {}).then(function () { resuming = null; });
    }
  }

  function virtualKey(event) {
    if (event.key in VirtualKeys) return VirtualKeys[event.key];
    if (/^Key[A-Z]$/.test(event.code)) return event.code.charCodeAt(3);
    if (/^Digit[0-9]$/.test(event.code)) return event.code.charCodeAt(5);
    return 0;
  }

  function key(kind, event) {
    if (event.isComposing || event.keyCode === 229) return;  // an input method's, typed through it
    // Outside the game Tab moves the page's focus (onto the canvas first);
    // once Escape gave the keyboard back, every key is the page's.
    var inGame = document.activeElement === canvas || document.activeElement === keyboard;
    if (!inGame && (keysLeft || event.key === 'Tab')) return;
    var code = virtualKey(event);
    if (code) queue([kind, 0, 0, code, modifiers(event), 0, 0]);
    var typed = kind === KeyDown && [...event.key].length === 1 && !event.ctrlKey && !event.metaKey;
    if (typed) queue([Text, 0, 0, 0, 0, event.key.codePointAt(0), 0]);
    // The game's keys are its own: F1 shows its rules, not the browser's help.
    if (code || typed) event.preventDefault();
  }

  canvas.addEventListener('pointerdown', function (event) {
    startAudio();
    if (!event.isPrimary || event.button !== 0) return;
    (textWanted ? keyboard : canvas).focus({ preventScroll: true });
    canvas.setPointerCapture(event.pointerId);
    stylusHeld = true;
    var at = screenPoint(event);
    drag = event.pointerType === 'touch' ? { x: at.x, y: at.y, startY: at.y, scrolling: false } : null;
    pointer(PointerDown, event);
    event.preventDefault();
  });
  // A mouse moving without a button held is the desktop's hover: it hides
  // the keyboard cursor and highlights an open menu's items.
  canvas.addEventListener('pointermove', function (event) {
    if (stylusHeld && event.isPrimary && drag && fingerMoved(event)) return;
    if ((stylusHeld && event.isPrimary) || (!stylusHeld && event.pointerType === 'mouse')) {
      pointer(PointerMove, event);
    }
  });
  function release(event) {
    if (!stylusHeld || !event.isPrimary) return;
    stylusHeld = false;
    var scrolled = drag && drag.scrolling;
    drag = null;
    if (!scrolled) pointer(PointerUp, event);
  }
  canvas.addEventListener('pointerup', release);
  canvas.addEventListener('pointercancel', release);
  canvas.addEventListener('wheel', function (event) {
    var box = canvas.getBoundingClientRect();
    var notches = -Math.sign(event.deltaY);
    if (notches) {
      queue([Wheel, Math.floor((event.clientX - box.left) * Width / box.width),
             Math.floor((event.clientY - box.top) * Height / box.height), 0, 0, 0, notches]);
    }
    event.preventDefault();
  }, { passive: false });
  document.addEventListener('keydown', function (event) { startAudio(); key(KeyDown, event); });
  document.addEventListener('keyup', function (event) { key(KeyUp, event); });
  // Keys of a real keyboard came as keydown and typed nothing here. What an
  // on-screen keyboard or an input method commits reaches the edit as the
  // change from the text it had: backspaces for what went, then what came,
  // so that a replaced word is replaced once. Text still being composed
  // waits for its end.
  var committed = KeyboardBlank, composing = false;
  function typeChanges() {
    var now = [...keyboard.value], before = [...committed], same = 0;
    while (same < now.length && same < before.length && now[same] === before[same]) same++;
    for (var gone = before.length - same; gone > 0; gone--) {
      queue([KeyDown, 0, 0, VirtualKeys.Backspace, 0, 0, 0]);
      queue([KeyUp, 0, 0, VirtualKeys.Backspace, 0, 0, 0]);
    }
    for (var character of now.slice(same)) queue([Text, 0, 0, 0, 0, character.codePointAt(0), 0]);
    keyboard.value = committed = KeyboardBlank;
  }
  keyboard.addEventListener('compositionstart', function () { composing = true; });
  keyboard.addEventListener('compositionend', function () {
    composing = false;
    typeChanges();
  });
  keyboard.addEventListener('input', function (event) {
    if (!composing && !event.isComposing) typeChanges();
  });

  // A hidden page may be ended without a word, a page left goes: the
  // program saves as at its close, inside the handler, and goes on.
  function suspend() {
    if (running && waiter) queue([Suspend, 0, 0, 0, 0, 0, 0]);
  }
  document.addEventListener('visibilitychange', function () {
    queue([document.hidden ? FocusLost : FocusGained, 0, 0, 0, 0, 0, 0]);
    if (document.hidden) suspend();
  });
  window.addEventListener('pagehide', suspend);
  document.addEventListener('freeze', suspend);
  document.addEventListener('contextmenu', function (event) { event.preventDefault(); });
  window.addEventListener('resize', fit);
  if (window.visualViewport) window.visualViewport.addEventListener('resize', fit);
  fit();

  canvas.addEventListener('focus', function () { keysLeft = false; });

  function drawCursor() {
    if (!cursorShown) return;
    var c = cursorShown;
    context.fillStyle = CursorColour;
    context.fillRect(c.left, c.top, c.width, CursorWidth);
    context.fillRect(c.left, c.top + c.height - CursorWidth, c.width, CursorWidth);
    context.fillRect(c.left, c.top, CursorWidth, c.height);
    context.fillRect(c.left + c.width - CursorWidth, c.top, CursorWidth, c.height);
  }

  // The keyboard cursor lies on the canvas over the picture, never in it.
  page.cursor = function (shown, left, top, width, height) {
    var next = shown ? { left: left, top: top, width: width, height: height } : null;
    var before = cursorShown;
    if (JSON.stringify(next) === JSON.stringify(before)) return;
    if (before && picture) {
      context.putImageData(picture, 0, 0, before.left, before.top, before.width, before.height);
    }
    cursorShown = next;
    drawCursor();
  };

  function tell(text) {
    status.textContent = text;
  }
  page.tell = tell;

  // What the status line shows, after each move and when a game starts or
  // resumes; the level comes from its word on the status line.
  page.traced = function (line) {
    var words = line.split(' ');
    var at = function (name) { return words[words.indexOf(name) + 1]; };
    if (words[0] === 'level') level = Levels[Number(words[1])] || null;
    if (words[0] !== 'move' && words[0] !== 'resume') return;
    var attempts = at('attempts').split('/');
    tell('Score ' + at('score') + ', attempts ' + attempts[0] + ' of ' + attempts[1] +
         (level ? ', ' + level : ''));
  };

  page.leaveKeyboard = function () {
    keysLeft = true;
    canvas.blur();
  };

  page.present = function (rgba, left, top, width, height) {
    var image = new ImageData(new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length), Width, Height);
    context.putImageData(image, 0, 0, left, top, width, height);
    // A view of the program's picture, which stays its current one.
    picture = image;
    drawCursor();
    if (page.firstShownAt === null) page.firstShownAt = performance.now();
  };

  page.wantText = function (wanted) {
    textWanted = wanted;
    committed = KeyboardBlank;
    if (!wanted) fit();
    if (wanted) {
      keyboard.value = KeyboardBlank;
      keyboard.focus({ preventScroll: true });
    } else if (document.activeElement === keyboard) {
      canvas.focus({ preventScroll: true });
    }
  };

  page.waitForInput = function (milliseconds, wakeUp) {
    waiter = wakeUp;
    if (milliseconds >= 0) waitTimer = setTimeout(page.wake, milliseconds);
  };

  page.wake = function () {
    if (!waiter) return;
    var wakeUp = waiter;
    waiter = null;
    clearTimeout(waitTimer);
    wakeUp();
  };

  // Decoded once a cue; a new cue replaces the one playing.
  page.play = function (wave, resourceId) {
    if (!audio || (audio.state !== 'running' && !resuming)) return;
    if (!sounds[resourceId]) sounds[resourceId] = audio.decodeAudioData(wave.buffer).catch(function () { return null; });
    Promise.all([sounds[resourceId], resuming]).then(function (ready) {
      var buffer = ready[0];
      if (!buffer || audio.state !== 'running') return;
      if (playing) playing.stop();
      playing = audio.createBufferSource();
      playing.buffer = buffer;
      playing.connect(audio.destination);
      playing.start();
    });
  };

  // One page a store: Web Locks where the page may use them, else a question
  // on a BroadcastChannel that the owner answers. A lock once had is kept
  // while the page lives, for every run; a second page waits for it and,
  // once the first has closed, offers to take the store over.
  page.claimStore = function (key, done) {
    page.storeFolder = key;
    var name = 'orbshift-store:' + key;
    function hold() {
      heldLocks[name] = true;
      return new Promise(function () {});
    }
    function second() {
      page.owner = false;
      say('Orbshift is open in another tab on this store: nothing done here is saved.');
      done(false);
    }
    page.owner = true;
    if (heldLocks[name]) { done(true); return; }
    if (navigator.locks) {
      navigator.locks.request(name, { ifAvailable: true }, function (lock) {
        if (!lock) {
          second();
          if (waitingLocks[name]) return;
          waitingLocks[name] = true;
          navigator.locks.request(name, function () {
            say('The other tab of Orbshift has closed.', 'Play here with its saved game', takeOver);
            return hold();
          });
          return;
        }
        done(true);
        return hold();
      });
      return;
    }
    if (!window.BroadcastChannel) { done(true); return; }
    var channel = new BroadcastChannel('orbshift-store:' + key);
    var answered = false;
    channel.onmessage = function (message) {
      if (message.data === 'owned') answered = true;
    };
    channel.postMessage('who');
    setTimeout(function () {
      if (answered) { channel.close(); second(); return; }
      channel.onmessage = function (message) {
        if (message.data === 'who') channel.postMessage('owned');
      };
      done(true);
    }, 200);
  };

  // Items as bytes: null when there is none, undefined when storage cannot be read.
  page.item = function (key) {
    var text;
    try {
      text = localStorage.getItem(key);
    } catch (e) {
      storageFailed('blocked');
      return undefined;
    }
    if (text === null) return null;
    try {
      var binary = atob(text);
      var bytes = new Uint8Array(binary.length);
      for (var i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
      return bytes;
    } catch (e) {
      return undefined;  // not an item of ours
    }
  };

  // Also the contest's submission's coding of a replay.
  function base64(bytes) {
    var binary = '';
    for (var i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(binary);
  }
  page.base64 = base64;

  page.setItem = function (key, bytes) {
    try {
      localStorage.setItem(key, base64(bytes));
      return true;
    } catch (e) {
      storageFailed(e && e.name === 'QuotaExceededError' ? 'full' : e && e.name === 'SecurityError' ? 'blocked' : 'refused');
      return false;
    }
  };

  page.removeItem = function (key) {
    try { localStorage.removeItem(key); } catch (e) { /* nothing to remove then */ }
  };

  // A shared start is a link whose first new game starts from a seed of its
  // own (#seed=N); a replay chosen from the disk opens as ?replay=, which
  // plays it without touching the store.
  page.shareStart = function () {
    var seed = crypto.getRandomValues(new Uint32Array(1))[0] || 1;
    var link = location.origin + location.pathname + '#seed=' + seed;
    say('Whoever opens ' + link + ' starts from the same first board.');
    if (navigator.clipboard) navigator.clipboard.writeText(link).catch(function () {});
    return link;
  };
  document.getElementById('share-start').addEventListener('click', page.shareStart);

  document.getElementById('replay-file').addEventListener('change', function (event) {
    var file = event.target.files[0];
    if (!file) return;
    file.arrayBuffer().then(function (buffer) {
      var encoded = base64(new Uint8Array(buffer)).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
      location.href = location.pathname + '?replay=' + encoded;
    });
  });

  page.saved = function () { page.saves++; };

  // A run of the program, the store read afresh; the first starts with the page.
  var restartWanted = false;
  function run() {
    restartWanted = false;
    page.status = page.endedAt = page.firstShownAt = null;
    document.body.classList.remove('ended');
    say('');
    running = true;
    Module.callMain([]);
  }
  function takeOver() {
    if (!running) { run(); return; }
    restartWanted = true;
    queue([Close, 0, 0, 0, 0, 0, 0]);
  }

  page.ended = function (status) {
    running = false;
    page.endedAt = performance.now();
    page.status = status;
    if (restartWanted) { setTimeout(run, 0); return; }
    document.body.classList.add('ended');
    var unsaved = page.storageProblem || page.owner === false ? ' Its state could not be saved.' : '';
    say('Orbshift has ended.' + unsaved, 'Play again', run);
  };

  page.started = function () {
    running = true;
    page.runStartedAt = performance.now();
    loading.hidden = true;
    if (!/(^|&)headless=1(&|$)/.test(location.search.slice(1)) && navigator.storage && navigator.storage.persist) {
      navigator.storage.persist().then(function (granted) { page.persisted = granted; }, function () {});
    }
  };

  // The program's code, fetched with its progress shown; a plain line when
  // it cannot come or cannot run.
  page.instantiate = function (imports, receive) {
    if (typeof WebAssembly !== 'object') return {};  // said as the page started
    fetch('orbshift.wasm').then(function (response) {
      if (!response.ok) throw new Error('the server answered ' + response.status);
      var total = response.headers.get('content-encoding') ? 0 : Number(response.headers.get('content-length')) || 0;
      var reader = response.body.getReader(), received = 0;
      // The bytes counted on their way to the compiler, which starts on the first.
      var counted = new ReadableStream({
        pull: function (controller) {
          return reader.read().then(function (part) {
            if (part.done) { controller.close(); return; }
            received += part.value.length;
            loading.textContent = 'Loading Orbshift… ' + Math.round(received / 1024) + ' KB' +
                                  (total ? ' of ' + Math.round(total / 1024) + ' KB' : '');
            controller.enqueue(part.value);
          });
        },
      });
      var code = new Response(counted, { headers: { 'Content-Type': 'application/wasm' } });
      if (WebAssembly.instantiateStreaming) return WebAssembly.instantiateStreaming(code, imports);
      return code.arrayBuffer().then(function (bytes) { return WebAssembly.instantiate(bytes, imports); });
    }).then(function (result) {
      receive(result.instance, result.module);
    }, function (error) {
      failed('Orbshift cannot start: its code (orbshift.wasm) did not load: ' + (error && error.message || error) +
             '. Reload the page to try again.');
    });
    return {};
  };

  page.aborted = function (what) {
    running = false;
    failed('Orbshift stopped: ' + what + '. Reload the page to start it again.');
  };

  if (typeof WebAssembly !== 'object') failed('Orbshift cannot start: this browser does not run WebAssembly.');
  window.addEventListener('error', function (event) {
    if (event.target && event.target.src && /orbshift\.js$/.test(event.target.src)) {
      failed('Orbshift cannot start: its code (orbshift.js) did not load. Reload the page to try again.');
    }
  }, true);

  return page;
})();

var Module = {
  print: function (line) { console.log(line); },
  printErr: function (line) { console.error(line); },
  instantiateWasm: function (imports, receive) { return orbshiftPage.instantiate(imports, receive); },
  onRuntimeInitialized: function () { orbshiftPage.started(); },
  onAbort: function (what) { orbshiftPage.aborted(what); },
};
