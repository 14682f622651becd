// The page around the program: the canvas at the largest whole-number
// scale, input queued for the web host, WebAudio, the store in local storage.
'use strict';

var orbshiftPage = (function () {
  var Width = 240, Height = 320;
  // Event kinds in the order of the web host's PageEventKind.
  var PointerDown = 0, PointerUp = 1, PointerMove = 2, KeyDown = 3, KeyUp = 4, Text = 5, Wheel = 6,
      FocusLost = 7, FocusGained = 8;
  // Modifier bits of the device.
  var ModAlt = 1, ModControl = 2, ModShift = 4;
  var VirtualKeys = {
    Backspace: 0x08, Tab: 0x09, Enter: 0x0D, Escape: 0x1B, ArrowLeft: 0x25, ArrowUp: 0x26,
    ArrowRight: 0x27, ArrowDown: 0x28, Delete: 0x2E, Home: 0x24, End: 0x23, PageUp: 0x21,
    PageDown: 0x22, Shift: 0x10, Control: 0x11, Alt: 0x12, ' ': 0x20, F10: 0x79, ContextMenu: 0x5D,
  };
  var Levels = ['Novice', 'Expert', 'Master'];
  var CursorColour = '#ffd800', CursorWidth = 2;

  var canvas = document.getElementById('screen');
  var context = canvas.getContext('2d', { alpha: false });
  var notice = document.getElementById('notice');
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
  };
  var status = document.getElementById('status');
  var waiter = null, waitTimer = null, stylusHeld = false, textWanted = false;
  // The picture last presented and the keyboard cursor drawn over it.
  var picture = null, cursorShown = null, level = null;
  // Escape gave the keyboard back: keys are the page's until the game is focused again.
  var keysLeft = false;
  var audio = null, sounds = {}, playing = null;

  function fit() {
    var ratio = window.devicePixelRatio || 1;
    var scale = Math.max(1, Math.floor(Math.min(window.innerWidth * ratio / Width,
                                                 window.innerHeight * ratio / Height)));
    canvas.style.width = (Width * scale / ratio) + 'px';
    canvas.style.height = (Height * scale / ratio) + 'px';
  }

  function queue(event) {
    page.events.push(event);
    page.wake();
  }

  function modifiers(event) {
    return (event.altKey ? ModAlt : 0) | (event.ctrlKey ? ModControl : 0) | (event.shiftKey ? ModShift : 0);
  }

  function pointer(kind, event) {
    var box = canvas.getBoundingClientRect();
    var x = Math.floor((event.clientX - box.left) * Width / box.width);
    var y = Math.floor((event.clientY - box.top) * Height / box.height);
    queue([kind, x, y, 0, 0, 0, 0]);
  }

  function startAudio() {
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    if (!audio) {
      try { audio = new Context(); } catch (e) { return; }
    }
    if (audio.state === 'suspended') audio.resume().catch(function () {});
  }

  function virtualKey(event) {
    if (event.key in VirtualKeys) return VirtualKeys[event.key];
    if (/^Key[A-Z]$/.test(event.code)) return event.code.charCodeAt(3);
    if (/^Digit[0-9]$/.test(event.code)) return event.code.charCodeAt(5);
    return 0;
  }

  function key(kind, event) {
    // Outside the game Tab moves the page's focus (onto the canvas first);
    // once Escape gave the keyboard back, every key is the page's.
    var inGame = document.activeElement === canvas || document.activeElement === keyboard;
    if (!inGame && (keysLeft || event.key === 'Tab')) return;
    var code = virtualKey(event);
    if (code) queue([kind, 0, 0, code, modifiers(event), 0, 0]);
    var typed = kind === KeyDown && [...event.key].length === 1 && !event.ctrlKey && !event.metaKey;
    if (typed) queue([Text, 0, 0, 0, 0, event.key.codePointAt(0), 0]);
    if (code || typed) event.preventDefault();
  }

  canvas.addEventListener('pointerdown', function (event) {
    startAudio();
    if (!event.isPrimary || event.button !== 0) return;
    (textWanted ? keyboard : canvas).focus({ preventScroll: true });
    canvas.setPointerCapture(event.pointerId);
    stylusHeld = true;
    pointer(PointerDown, event);
    event.preventDefault();
  });
  // A mouse moving without a button held is the desktop's hover: it hides
  // the keyboard cursor and highlights an open menu's items.
  canvas.addEventListener('pointermove', function (event) {
    if ((stylusHeld && event.isPrimary) || (!stylusHeld && event.pointerType === 'mouse')) {
      pointer(PointerMove, event);
    }
  });
  function release(event) {
    if (!stylusHeld || !event.isPrimary) return;
    stylusHeld = false;
    pointer(PointerUp, event);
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
  // Keys of a real keyboard came as keydown and typed nothing here.
  keyboard.addEventListener('input', function (event) {
    if (event.inputType === 'deleteContentBackward') {
      queue([KeyDown, 0, 0, VirtualKeys.Backspace, 0, 0, 0]);
      queue([KeyUp, 0, 0, VirtualKeys.Backspace, 0, 0, 0]);
    } else if (event.data) {
      for (var character of event.data) queue([Text, 0, 0, 0, 0, character.codePointAt(0), 0]);
    }
    keyboard.value = KeyboardBlank;
  });
  document.addEventListener('visibilitychange', function () {
    queue([document.hidden ? FocusLost : FocusGained, 0, 0, 0, 0, 0, 0]);
  });
  window.addEventListener('resize', fit);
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

  // What the status line shows, after each move and when a game starts.
  page.traced = function (line) {
    var words = line.split(' ');
    var at = function (name) { return words[words.indexOf(name) + 1]; };
    if (words[0] === 'game') level = Levels[Number(at('level'))] || null;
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
    if (!audio || audio.state !== 'running') return;
    if (!sounds[resourceId]) sounds[resourceId] = audio.decodeAudioData(wave.buffer).catch(function () { return null; });
    sounds[resourceId].then(function (buffer) {
      if (!buffer) return;
      if (playing) playing.stop();
      playing = audio.createBufferSource();
      playing.buffer = buffer;
      playing.connect(audio.destination);
      playing.start();
    });
  };

  // One page a store: Web Locks where the page may use them, else a question
  // on a BroadcastChannel that the owner answers.
  page.claimStore = function (key, done) {
    page.storeFolder = key;
    function second() {
      notice.textContent = 'Orbshift is open in another tab on this store: nothing done here is saved.';
      done(false);
    }
    if (navigator.locks) {
      navigator.locks.request('orbshift-store:' + key, { ifAvailable: true }, function (lock) {
        if (!lock) { second(); return; }
        done(true);
        return new Promise(function () {});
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
    try {
      var text = localStorage.getItem(key);
      if (text === null) return null;
      var binary = atob(text);
      var bytes = new Uint8Array(binary.length);
      for (var i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
      return bytes;
    } catch (e) {
      return undefined;
    }
  };

  function base64(bytes) {
    var binary = '';
    for (var i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(binary);
  }

  page.setItem = function (key, bytes) {
    try {
      localStorage.setItem(key, base64(bytes));
      return true;
    } catch (e) {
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
    notice.textContent = 'Whoever opens ' + link + ' starts from the same first board.';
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

  page.ended = function (status) {
    page.endedAt = performance.now();
    page.status = status;
    if (!notice.textContent) notice.textContent = 'Orbshift has ended: reload the page to play again.';
  };

  return page;
})();

var Module = {
  print: function (line) { console.log(line); },
  printErr: function (line) { console.error(line); },
  onRuntimeInitialized: function () { orbshiftPage.runStartedAt = performance.now(); },
};
