// The page's side of the browser edition: the picture on the canvas, the keys, the gamepad and the
// "Reduce flashing" switch handed to the game, the pause while the page is hidden or unfocused,
// the status line, the replays (every game is recorded; a replay saved as a file), and the end
// page. The touch controls are web/controls.js, the live region for
// screen readers web/announcer.js. The game itself runs in flightsim.wasm;
// hosts/browser/browser_backend.cpp calls the methods of `page` below and repeats held keys.
'use strict';
(function () {
  const WIDTH = 640, HEIGHT = 350;
  // A gamepad's stick counts as an arrow past 30 % of its travel.
  const STICK_THRESHOLD = 0.3;

  const $ = (id) => document.getElementById(id);
  const stage = $('stage'), statusLine = $('status');
  // How the picture is drawn (web/renderer.js); the game starts once it is ready.
  let renderer = null, canvas = $('picture');

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    $('game').hidden = true;
    $('nowasm').hidden = false;
    return;
  }

  const drawingChoice = new URLSearchParams(location.search).get('drawing') || 'auto';
  const drawingReady = self.flightsimDrawing.create(canvas, drawingChoice).then((made) => {
    renderer = made;
    canvas = made.canvas;
    layout();
  });

  // --- Keys as the PC's buffer holds them: [character, scan code] ---
  const NAMED_KEYS = {
    up: [0, 72], down: [0, 80], left: [0, 75], right: [0, 77], home: [0, 71], end: [0, 79],
    pageup: [0, 73], pagedown: [0, 81], insert: [0, 82], delete: [0, 83],
    enter: [13, 0], backspace: [8, 0], escape: [27, 0], tab: [9, 0], space: [32, 0],
  };
  // Mended: no Tab here. Tab and Shift+Tab are the page's own, as F12 and Alt+Enter are the
  // window's, so a keyboard alone can leave the picture for the page's switches.
  const BROWSER_KEYS = {
    ArrowUp: 'up', ArrowDown: 'down', ArrowLeft: 'left', ArrowRight: 'right', Home: 'home', End: 'end',
    PageUp: 'pageup', PageDown: 'pagedown', Insert: 'insert', Delete: 'delete',
    Enter: 'enter', Backspace: 'backspace', Escape: 'escape',
  };
  function codeOfName(name) {
    if (NAMED_KEYS[name]) return NAMED_KEYS[name];
    if (name.length === 1) return [name.charCodeAt(0), 0];
    return null;
  }
  function codeOfEvent(event) {
    if (BROWSER_KEYS[event.key]) return NAMED_KEYS[BROWSER_KEYS[event.key]];
    const f = /^F([1-9]|10)$/.exec(event.key);
    if (f) return [0, 58 + Number(f[1])];
    if (event.ctrlKey && !event.altKey && /^[a-z]$/i.test(event.key)) {
      return [event.key.toLowerCase().charCodeAt(0) - 96, 0];
    }
    if (!event.ctrlKey && !event.metaKey && event.key.length === 1) {
      const c = event.key.charCodeAt(0);
      if (c >= 32 && c < 127) return [c, 0];
    }
    return null;
  }

  // --- The game's side ---
  let backend = 0;        // the running game's backend, 0 when none
  let waiter = null;      // resumes the game's current wait
  let waitTimer = 0;
  let typing = false;     // the game is taking a typed line
  let shownAttributes = 0;
  let lastShown = null;   // the attributes of the last picture a program showed before its end
  let picturesShown = 0;
  let running = false;

  // The game resumes straight from its wait's timer, but a timer set from a timer's callback counts
  // as nested, and the browser holds one nested five deep to 4 ms at least. So a wait shorter than
  // that, deep in such a chain, starts its timer from a message, which begins the chain afresh;
  // and a wait ended early (a key, the page back from a pause) resumes from a message too.
  const NESTED_TIMER_FLOOR_MS = 4, SAFE_TIMER_DEPTH = 3;
  let timerDepth = 0;     // how deep in timers set from timers the game runs now (0: from a message or an event)
  let waking = false;
  const resumeChannel = new MessageChannel();
  function resume() {
    const resumed = waiter;
    waiter = null;
    if (resumed) resumed();
  }
  function startTimer(ms, depth) {
    waitTimer = setTimeout(() => {
      waitTimer = 0;
      if (waking) return;
      timerDepth = depth;
      try {
        resume();
      } finally {
        timerDepth = 0;
      }
    }, Math.ceil(ms));
  }
  resumeChannel.port1.onmessage = ({ data }) => {
    if (data > 0) {
      // A short wait's timer, started here at the top of a chain (unless a key came meanwhile).
      if (waiter && !waking) startTimer(data, 1);
      return;
    }
    waking = false;
    resume();
  };
  function wake() {
    if (!waiter || waking) return;
    waking = true;
    clearTimeout(waitTimer);
    waitTimer = 0;
    resumeChannel.port2.postMessage(0);
  }
  const wakeSoon = () => Promise.resolve().then(wake);

  function send(code) {
    if (!backend || !code || watching) return;
    Module._flightsim_key(backend, code[0], code[1]);
    wakeSoon();
  }

  // --- Held keys and controls: the game repeats them (the keyboard as the PC's does, touch and
  // gamepad controls all in turns); the page tells it what goes down and up ---
  const holderIds = new Map();
  const idOf = (holder) => {
    if (!holderIds.has(holder)) holderIds.set(holder, holderIds.size + 1);
    return holderIds.get(holder);
  };
  const fromKeyboard = (holder) => (holder.startsWith('key ') ? 1 : 0);
  function press(holder, code) {
    if (!backend || !code || watching) return;
    Module._flightsim_press(backend, idOf(holder), fromKeyboard(holder), code[0], code[1]);
    wakeSoon();
  }
  function release(holder) {
    if (backend) Module._flightsim_release(backend, idOf(holder), fromKeyboard(holder));
  }

  // --- Pause while hidden or unfocused ---
  let focused = document.hasFocus();
  const paused = () => document.hidden || !focused || (watching && replayPaused);
  function pauseChanged() {
    showStatus();
    wakeSoon();
  }
  window.addEventListener('focus', () => { focused = true; pauseChanged(); });
  window.addEventListener('blur', () => { focused = false; pauseChanged(); });
  document.addEventListener('visibilitychange', pauseChanged);

  // --- The picture: whole-factor nearest enlargement on the canvas, then the browser's smooth
  // scaling to a 4:3 rectangle letterboxed in the stage ---
  let canvasSize = '';
  function layout() {
    if (!renderer) return;
    // The stage's box less its padding: a notched phone's safe areas.
    const box = stage.getBoundingClientRect(), style = getComputedStyle(stage);
    const boxWidth = box.width - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    const boxHeight = box.height - parseFloat(style.paddingTop) - parseFloat(style.paddingBottom);
    let width = boxWidth, height = width * 3 / 4;
    if (height > boxHeight) {
      height = boxHeight;
      width = height * 4 / 3;
    }
    canvas.style.width = width + 'px';
    canvas.style.height = height + 'px';
    const ratio = window.devicePixelRatio || 1;
    const factorX = Math.max(1, Math.ceil(width * ratio / WIDTH));
    const factorY = Math.max(1, Math.ceil(height * ratio / HEIGHT));
    const size = `${WIDTH * factorX}x${HEIGHT * factorY}`;
    if (size !== canvasSize) {
      canvasSize = size;
      renderer.resize(WIDTH * factorX, HEIGHT * factorY);
    }
  }
  new ResizeObserver(layout).observe(stage);

  // --- Fullscreen ---
  const fullscreenButton = $('fullscreen');
  const canFullscreen = !!(document.fullscreenEnabled && stage.requestFullscreen);
  fullscreenButton.hidden = !canFullscreen;
  function toggleFullscreen() {
    if (!canFullscreen) return;
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else stage.requestFullscreen().catch(() => {});
    stage.focus();
  }
  fullscreenButton.addEventListener('click', toggleFullscreen);

  // --- Reduce flashing: remembered on this browser; the running game takes a change at its next
  // keyboard poll ---
  const FLASHING_KEY = 'flightsim.reduceFlashing';
  const flashingSwitch = $('reduce-flashing'), flashingPending = $('flashing-pending');
  let startedWithReducedFlashing = null;  // the switch as the running game has it
  try {
    flashingSwitch.checked = localStorage.getItem(FLASHING_KEY) === 'on';
  } catch (error) {
    console.warn('The page could not read whether to reduce flashing:', error);
  }
  function showFlashingPending() {
    flashingPending.hidden = !running || flashingSwitch.checked === startedWithReducedFlashing;
  }
  flashingSwitch.addEventListener('change', () => {
    if (running) startedWithReducedFlashing = flashingSwitch.checked;  // taken at the game's next poll
    try {
      localStorage.setItem(FLASHING_KEY, flashingSwitch.checked ? 'on' : 'off');
    } catch (error) {
      flashingPending.textContent = 'This browser did not let the page remember the switch: ' + error.message;
      flashingPending.hidden = false;
      return;
    }
    showFlashingPending();
  });
  // Worked with a mouse or a finger, the switch hands the keys back to the game at once.
  flashingSwitch.closest('label').addEventListener('pointerup', () => setTimeout(() => stage.focus(), 0));

  // --- The keyboard ---
  stage.addEventListener('pointerdown', () => stage.focus());
  // The picture shows it has the keys once the keyboard is in use; a finger or a mouse needs no
  // frame over the picture's edge.
  document.addEventListener('keydown', () => stage.classList.add('keyboard'), true);
  document.addEventListener('pointerdown', () => stage.classList.remove('keyboard'), true);
  document.addEventListener('keydown', (event) => {
    if (event.key === 'Enter' && event.altKey) {
      event.preventDefault();
      if (!event.repeat) toggleFullscreen();
      return;
    }
    // Enter and Space on the page's own buttons work those buttons.
    const onControl = event.target instanceof HTMLElement && event.target.closest('button, summary, a, input, label');
    if (!running || onControl) return;
    const code = codeOfEvent(event);
    if (watching) {
      // A replay owns the game's keys: the page's own Esc ends it and p pauses it.
      if (event.key === 'Escape') endProgram('escape');
      else if (event.key === 'p' && !event.repeat) {
        replayPaused = !replayPaused;
        pauseChanged();
      }
      if (code) event.preventDefault();
      return;
    }
    if (!code) return;
    event.preventDefault();  // no scrolling by arrows and Space
    if (!event.repeat) press('key ' + event.code, code);  // the game makes its own repeats
  });
  document.addEventListener('keyup', (event) => release('key ' + event.code));

  // --- Touch controls: shown only on touch screens, inside the stage so fullscreen keeps them ---
  const touchScreen = window.matchMedia('(pointer: coarse)').matches || navigator.maxTouchPoints > 0;
  const touchPanel = $('touch');
  const controls = window.flightsimTouchControls({ panel: touchPanel, picture: canvas, press, release, send, codeOfName });
  if (touchScreen) {
    touchPanel.hidden = false;
    document.documentElement.classList.add('touch');
    $('keys').open = false;
    // The status line goes with the picture: beside it in fullscreen and in landscape too.
    stage.appendChild(statusLine);
    fullscreenButton.textContent = 'Fullscreen';
  }
  controls.show('title', false);

  // --- The status line names the scene; the live region reads the screen ---
  const announcer = window.flightsimAnnouncer($('announcer'));
  const SCENE_STATUS = {
    title: touchScreen ? 'Press a key or tap the picture.' : 'Press a key or click the picture.',
    menu: 'Menu: 1 new game, 2 help, 3 exit.',
    help: 'Help: any key goes back to the menu.',
    mission: 'In a mission.',
    question: 'Asked a question: y then Enter for yes, n then Enter for no.',
    defeat: 'Shot down: Enter goes on.',
    victory: 'Mission won: Enter goes on.',
    farewell: 'Farewell: Enter ends the game.',
  };
  let scene = '', screenText = '';
  function showStatus() {
    if (!running) return;
    if (gifMaking) {
      statusLine.textContent = 'Making the GIF: Esc stops it.';
      return;
    }
    if (watching) {
      statusLine.textContent = replayPaused ? 'Replay paused: p goes on, Esc ends it.'
        : paused() ? 'Replay paused: ' + (touchScreen ? 'tap' : 'click') + ' the picture to go on.'
        : 'Watching a replay: p pauses it, Esc ends it.';
      return;
    }
    if (paused()) {
      statusLine.textContent = 'Paused: ' + (touchScreen ? 'tap' : 'click') + ' the picture to go on.';
      return;
    }
    const question = scene === 'mission' && typing;
    statusLine.textContent = SCENE_STATUS[question ? 'question' : scene] || 'Playing.';
  }

  // --- Gamepads (the browser's standard mapping) ---
  // The game's actions' buttons (actions.js), and B and Y, which answer n and y.
  const ACTIONS = self.flightsimActions;
  const PAD_BUTTONS = { 1: 'n', 3: 'y' };  // button -> an action's name or a letter
  for (const [name, action] of Object.entries(ACTIONS)) {
    for (const index of action.pad) PAD_BUTTONS[index] = name;
  }
  const A_BUTTON = '0';
  const padState = new Map();
  function padCode(index) {
    // A fires, and ends a typed line.
    if (index === A_BUTTON && typing) return codeOfName('enter');
    const name = PAD_BUTTONS[index];
    return ACTIONS[name] ? ACTIONS[name].key : codeOfName(name);
  }
  function readPads() {
    const pads = navigator.getGamepads ? navigator.getGamepads() : [];
    for (const pad of pads) {
      if (!pad) continue;
      const was = padState.get(pad.index) || {};
      const now = {};
      for (const index of Object.keys(PAD_BUTTONS)) {
        const button = pad.buttons[index];
        now[index] = !!button && (button.pressed || button.value > 0.5);
      }
      const [x = 0, y = 0] = pad.axes;
      now.stickX = x < -STICK_THRESHOLD ? 'left' : x > STICK_THRESHOLD ? 'right' : '';
      now.stickY = y < -STICK_THRESHOLD ? 'up' : y > STICK_THRESHOLD ? 'down' : '';
      for (const index of Object.keys(PAD_BUTTONS)) {
        const holder = 'pad ' + pad.index + ' ' + index;
        if (now[index] && !was[index]) press(holder, padCode(index));
        if (!now[index] && was[index]) release(holder);
      }
      for (const axis of ['stickX', 'stickY']) {
        const holder = 'pad ' + pad.index + ' ' + axis;
        if (now[axis] === (was[axis] || '')) continue;
        release(holder);
        if (now[axis]) press(holder, ACTIONS[now[axis]].key);
      }
      padState.set(pad.index, now);
    }
    if (padState.size > 0) requestAnimationFrame(readPads);
  }
  window.addEventListener('gamepadconnected', (event) => {
    const first = padState.size === 0;
    padState.set(event.gamepad.index, {});
    if (first) requestAnimationFrame(readPads);
  });
  window.addEventListener('gamepaddisconnected', (event) => {
    const was = padState.get(event.gamepad.index) || {};
    for (const name of [...Object.keys(PAD_BUTTONS), 'stickX', 'stickY']) {
      if (was[name]) release('pad ' + event.gamepad.index + ' ' + name);
    }
    padState.delete(event.gamepad.index);
  });

  // --- Replays: every game played is recorded in the program's memory. The page asks for the
  // replay so far (with an end as if the game stopped then) and is handed the whole replay at the
  // game's end ---
  const replaysGroup = $('replays'), saveReplayButton = $('save-replay'), replayNote = $('replay-note');
  let recordedGame = 0;        // the recorded running game, for the program's snapshot; 0 when none
  let handedReplay = null;     // the bytes the program handed over last
  let offered = null;          // the replay the program is offered to watch: { bytes, name }
  let watching = false;        // the running program watches a replay
  let replayPaused = false;    // the viewer paused the replay (p)
  let endAsked = null;         // why the page asked the running program to end: 'escape', 'another'
  let replayEndWords = '';     // why a replay ended early, as the program said
  let replayEndAt = 0;         // the replay's time at its end, in seconds
  let gifMaking = null;        // the GIF being made of a replay, while it is
  let heldReplay = null;       // the replay the page offers to save: { bytes } or { live: true }
  let gameStartedAt = new Date();
  function replayBytes() {
    if (!heldReplay) return null;
    if (!heldReplay.live) return heldReplay.bytes;
    if (!recordedGame) return handedReplay;
    Module._flightsim_replay_snapshot(recordedGame);
    return handedReplay;
  }
  const twoDigits = (n) => String(n).padStart(2, '0');
  const stamp = (d) => `${d.getFullYear()}${twoDigits(d.getMonth() + 1)}${twoDigits(d.getDate())}-` +
                       `${twoDigits(d.getHours())}${twoDigits(d.getMinutes())}${twoDigits(d.getSeconds())}`;
  function download(bytes, name) {
    const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }
  function showReplayControls() {
    saveReplayButton.hidden = !heldReplay;
    saveGifButton.hidden = !heldReplay || running;
    playYourselfButton.hidden = running ? !watching : endPage.hidden === false;
    // Not from inside the program's call to the page (a game's first screen after the title):
    // the link's snapshot calls into the program, once it waits again.
    queueMicrotask(refreshLink);
  }
  saveReplayButton.addEventListener('click', () => {
    const bytes = replayBytes();
    if (!bytes) return;
    const name = `flightsim-${stamp(gameStartedAt)}.replay`;
    download(bytes, name);
    replayNote.textContent = `Saved as ${name} (${bytes.length} bytes).`;
  });
  // Worked with a mouse or a finger, the page's buttons hand the keys back to the game at once.
  replaysGroup.addEventListener('pointerup', () => setTimeout(() => { if (running) stage.focus(); }, 0));

  // --- What the game's backend calls ---
  const page = {
    attach(pointer) { backend = pointer; },
    detach() {
      controls.releaseAll();
      // The last picture stays on the canvas; the page's tests read it there.
      if (shownAttributes) lastShown = Module.HEAPU8.slice(shownAttributes, shownAttributes + WIDTH * HEIGHT);
      backend = 0;
      shownAttributes = 0;
    },
    paused,
    typing(on) { typing = on; },
    // The game's scene, whether it takes a typed line, and the screen's text, when they change.
    screen(newScene, typingLine, text) {
      scene = newScene;
      screenText = text;
      // A game is there to save once the title has passed.
      if (scene !== 'title' && !heldReplay && !watching) {
        heldReplay = { live: true };
        showReplayControls();
      }
      typing = typingLine;
      controls.show(watching ? 'replay' : scene, typing);
      showStatus();
      announcer.update(scene, typing, text);
    },
    // Whether the display should show the flashing gently: the switch as it stands.
    reduceFlashing() { return flashingSwitch.checked; },
    // Whether the page asked the running program to end.
    endAsked() { return endAsked !== null; },
    offeredReplay: () => offered,
    replayEnded(complete, why, now) {
      replayEndWords = complete ? '' : why;
      replayEndAt = now;
    },
    // A picture of a replay made into a GIF, at `now` seconds of it.
    exported(attributes, colours, now) {
      const memory = Module.HEAPU8;
      if (gifMaking) gifMaking.add(memory.subarray(attributes, attributes + WIDTH * HEIGHT), memory.subarray(colours, colours + 16 * 4), now);
    },
    replayProblem: (message) => tellProblem(message),
    recording(pointer) { recordedGame = pointer; },
    replay(bytes) { handedReplay = bytes; },
    wait(ms, resume) {
      waiter = resume;
      // Whole milliseconds, never early: a timer cut short would come back for a sliver and
      // then be held to the browser's 4 ms floor for nested timers.
      if (ms > 0 && (ms >= NESTED_TIMER_FLOOR_MS || timerDepth < SAFE_TIMER_DEPTH)) startTimer(ms, timerDepth + 1);
      else if (ms > 0) resumeChannel.port2.postMessage(ms);
      else if (ms === 0) wake();
    },
    // `attributes`: one byte a pixel, its low 4 bits the colour; `colours`: the 16 colours, red,
    // green, blue, alpha each.
    present(attributes, colours) {
      const memory = Module.HEAPU8;
      renderer.show(memory.subarray(attributes, attributes + WIDTH * HEIGHT), memory.subarray(colours, colours + 16 * 4));
      shownAttributes = attributes;
      ++picturesShown;
      if (window.flightsim.onPicture) {
        window.flightsim.onPicture(Module.HEAPU8.subarray(attributes, attributes + WIDTH * HEIGHT));
      }
    },
  };

  // --- A game or a replay watched, the end page, and again ---
  const endPage = $('ended');
  let programDone = Promise.resolve();  // settles once the running program has ended
  // Runs a game, or watches `replay` ({ bytes, name }) when given.
  function run(replay) {
    programDone = runProgram(replay || null);
    return programDone;
  }
  async function runProgram(replay) {
    endPage.hidden = true;
    $('game').hidden = false;
    try {
      await drawingReady;
    } catch (error) {
      statusLine.textContent = 'This browser could not draw the game\'s picture: ' + error.message;
      return;
    }
    renderer.clear();
    layout();
    running = true;
    watching = !!replay;
    replayPaused = false;
    endAsked = null;
    replayEndWords = '';
    scene = 'title';
    screenText = '';
    typing = false;
    heldReplay = replay ? { bytes: replay.bytes } : null;
    handedReplay = null;
    gameStartedAt = new Date();
    replayNote.textContent = '';
    showReplayControls();
    $('side').insertBefore(replaysGroup, $('keys'));
    controls.show(watching ? 'replay' : scene, typing);
    announcer.reset();
    startedWithReducedFlashing = flashingSwitch.checked;
    showFlashingPending();
    pauseChanged();
    stage.focus();
    let status;
    try {
      status = watching
        ? await Module.ccall('flightsim_watch', 'number', ['number'], [startedWithReducedFlashing ? 1 : 0], { async: true })
        : await Module.ccall('flightsim_play', 'number', ['number'], [startedWithReducedFlashing ? 1 : 0], { async: true });
      statusLine.textContent = '';
    } catch (error) {
      statusLine.textContent = 'The game stopped with an error: ' + error;
      running = false;
      watching = false;
      return;
    }
    running = false;
    showFlashingPending();
    const wasWatching = watching;
    watching = false;
    if (endAsked === 'another') return;  // what comes next shows itself
    if (wasWatching) {
      // The last picture stays, with the end said and a fresh game offered.
      statusLine.textContent = status === 2 ? 'Nothing was played.' : '(replay ended)' +
        (endAsked === 'escape' ? ': stopped with Esc' : '') + (status === 1 ? ': ' + replayEndWords : '');
      controls.show('replay', false);
      showReplayControls();
      playYourselfButton.focus();
      return;
    }
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    $('game').hidden = true;
    // The whole game's replay, handed over at its end, is there to save from the end page.
    heldReplay = handedReplay ? { bytes: handedReplay } : null;
    showReplayControls();
    endPage.insertBefore(replaysGroup, $('again').nextSibling);
    endPage.hidden = false;
    $('again').focus();
  }
  // Ends the running program, if any, and waits for its end.
  async function endProgram(reason) {
    if (!running) return;
    endAsked = reason;
    wake();
    await programDone;
  }
  const play = () => run(null);

  // --- Watching a replay: a file chosen or dropped on the page, or a link's ---
  const LARGEST_REPLAY = 64 * 1024 * 1024;
  const watchButton = $('watch-replay'), fileInput = $('replay-file');
  let offering = Promise.resolve();
  // The program checks the replay first: a bad one is told, and the running game goes on.
  function offer(bytes, name) {
    offering = offering.then(async () => {
      offered = { bytes, name };
      const fine = Module._flightsim_replay_check() === 0;
      if (!fine) {
        offered = null;
        if (!running) nothingPlayed();
        return;
      }
      await endProgram('another');
      await run({ bytes, name });
    });
    return offering;
  }
  // A replay that does not play, with nothing else running: a fresh game is a button away.
  function nothingPlayed() {
    $('game').hidden = false;
    endPage.hidden = true;
    $('side').insertBefore(replaysGroup, $('keys'));
    showReplayControls();
    playYourselfButton.focus();
  }
  function tellProblem(message) {
    replayNote.textContent = message;
    if (!running) statusLine.textContent = 'Nothing was played.';
  }
  async function watchFile(file) {
    if (!file) return;
    if (file.size > LARGEST_REPLAY) {
      tellProblem(`${file.name}: not a replay (${file.size} bytes, more than a replay can hold)`);
      if (!running) nothingPlayed();
      return;
    }
    let bytes;
    try {
      bytes = new Uint8Array(await file.arrayBuffer());
    } catch (error) {
      tellProblem(`${file.name}: could not be read (${error.message})`);
      if (!running) nothingPlayed();
      return;
    }
    await offer(bytes, file.name);
  }
  watchButton.addEventListener('click', () => fileInput.click());
  fileInput.addEventListener('change', () => {
    const [file] = fileInput.files;
    fileInput.value = '';
    watchFile(file);
  });
  const carriesFiles = (event) => event.dataTransfer && Array.from(event.dataTransfer.types).includes('Files');
  document.addEventListener('dragover', (event) => {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    event.dataTransfer.dropEffect = 'copy';
  });
  document.addEventListener('drop', (event) => {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    watchFile(event.dataTransfer.files[0]);
  });
  const playYourselfButton = $('play-yourself');
  playYourselfButton.addEventListener('click', async () => {
    // The link's replay is not played again at a reload.
    if (location.hash) history.replaceState(null, '', location.pathname + location.search);
    await endProgram('another');
    play();
  });

  // --- A replay as a link: the page's address with the replay, compressed by the browser's own
  // deflate, in base64url after #replay= ---
  const LINK_MOST_BYTES = 16 * 1024;
  const LINK_PREFIX = '#replay=';
  const copyLinkButton = $('copy-link'), linkNote = $('link-note'), linkText = $('link-text');
  const canLink = typeof CompressionStream === 'function' && typeof DecompressionStream === 'function';
  let link = '';
  function toBase64Url(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }
  function fromBase64Url(text) {
    if (!/^[A-Za-z0-9_-]*$/.test(text) || text.length % 4 === 1) throw new Error('not base64url');
    const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/') + '='.repeat((4 - text.length % 4) % 4));
    return Uint8Array.from(binary, (c) => c.charCodeAt(0));
  }
  async function deflated(bytes) {
    const stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream('deflate-raw'));
    return new Uint8Array(await new Response(stream).arrayBuffer());
  }
  // The bytes inflated, at most a replay's largest size.
  async function inflated(bytes) {
    const reader = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate-raw')).getReader();
    const parts = [];
    let size = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      size += value.length;
      if (size > LARGEST_REPLAY) {
        reader.cancel().catch(() => {});
        throw new Error('more than a replay can hold');
      }
      parts.push(value);
    }
    const whole = new Uint8Array(size);
    let at = 0;
    for (const part of parts) {
      whole.set(part, at);
      at += part.length;
    }
    return whole;
  }
  // The link of the replay the page holds, shown as a button when it fits.
  async function refreshLink() {
    const bytes = replayBytes();
    if (!bytes || !canLink) {
      copyLinkButton.hidden = true;
      linkNote.hidden = true;
      return;
    }
    const packed = await deflated(bytes);
    if (packed.length <= LINK_MOST_BYTES) {
      link = location.href.split('#')[0] + LINK_PREFIX + toBase64Url(packed);
      copyLinkButton.hidden = false;
      linkNote.hidden = true;
    } else {
      link = '';
      copyLinkButton.hidden = true;
      linkNote.textContent = `Too long for a link (${Math.ceil(packed.length / 1024)} KB compressed; a link holds ` +
                             `${LINK_MOST_BYTES / 1024} KB): save it as a file to share it.`;
      linkNote.hidden = false;
    }
  }
  // A recorded game's replay grows: its link is made again now and then.
  setInterval(() => { if (running && heldReplay?.live) refreshLink(); }, 5000);
  copyLinkButton.addEventListener('click', async () => {
    await refreshLink();
    if (!link) return;
    try {
      await navigator.clipboard.writeText(link);
      linkText.hidden = true;
      replayNote.textContent = 'The link is copied: whoever opens it watches this replay.';
    } catch (error) {
      // Copied by hand, then.
      linkText.value = link;
      linkText.hidden = false;
      linkText.select();
      replayNote.textContent = `The browser did not let the page copy the link (${error.message}): it is in the box, selected.`;
    }
  });
  // The replay a link carries, or null for an address without one; throws a message naming the link.
  async function replayOfLink() {
    if (!location.hash.startsWith(LINK_PREFIX)) return null;
    if (!canLink) throw new Error('the link: this browser cannot unpack a replay link');
    let packed;
    try {
      packed = fromBase64Url(location.hash.slice(LINK_PREFIX.length));
    } catch {
      throw new Error('the link: damaged (its replay is not base64url)');
    }
    try {
      return await inflated(packed);
    } catch (error) {
      throw new Error(`the link: damaged (its replay does not unpack: ${error.message})`);
    }
  }
  async function watchLink() {
    let bytes;
    try {
      bytes = await replayOfLink();
    } catch (error) {
      tellProblem(error.message);
      if (!running) nothingPlayed();
      return false;
    }
    if (!bytes) return false;
    await offer(bytes, 'the link');
    return true;
  }
  // --- A replay as a moving picture: played as fast as it goes, each picture put in a GIF (by
  // gifenc, in web/vendor/) at 640 x 480, held as long as it was shown ---
  const GIF_WIDTH = 640, GIF_HEIGHT = 480;
  // GIF holds each picture a whole number of 1/100 s; browsers show less than 2/100 s as 1/10 s.
  const GIF_SHORTEST_CS = 2;
  const saveGifButton = $('save-gif');
  // The pictures given to `add`, each held until the next one's moment (the last until `finish`'s):
  // each picture's hundredths are counted from the first picture's moment, so rounding never adds
  // up; a picture shorter than the shortest merges into the next.
  function gifMaker(GIFEncoder) {
    const gif = GIFEncoder();
    let held = null, heldPalette = null, startAt = 0, writtenCs = 0, frames = 0, toldAt = 0;
    function write(until, last) {
      const delay = Math.round((until - startAt) * 100) - writtenCs;
      if (delay < GIF_SHORTEST_CS && !last) return;
      const shown = Math.max(delay, GIF_SHORTEST_CS);
      gif.writeFrame(held, GIF_WIDTH, GIF_HEIGHT, { palette: heldPalette, delay: shown * 10 });
      writtenCs += shown;
      ++frames;
    }
    return {
      add(attributes, colours, now) {
        if (held) write(now, false);
        else startAt = now;
        // The window's 4:3: each of the 480 rows shows the game's row at its place among 350.
        held = new Uint8Array(GIF_WIDTH * GIF_HEIGHT);
        for (let y = 0; y < GIF_HEIGHT; ++y) {
          const from = Math.floor(y * HEIGHT / GIF_HEIGHT) * WIDTH;
          for (let x = 0; x < WIDTH; ++x) held[y * GIF_WIDTH + x] = attributes[from + x] & 15;
        }
        heldPalette = Array.from({ length: 16 }, (_, i) => [colours[4 * i], colours[4 * i + 1], colours[4 * i + 2]]);
        if (now - toldAt >= 5) {
          toldAt = now;
          replayNote.textContent = `Making the GIF: ${Math.floor(now)} s of the replay so far…`;
        }
      },
      finish(endAt) {
        if (held) write(endAt, true);
        gif.finish();
        return { bytes: gif.bytes(), frames, centiseconds: writtenCs };
      },
    };
  }
  async function saveGif() {
    const bytes = replayBytes();
    if (!bytes || running) return;
    const name = `flightsim-${stamp(gameStartedAt)}.gif`;
    const statusBefore = statusLine.textContent;
    saveGifButton.disabled = true;
    replayNote.textContent = 'Making the GIF…';
    let made = null;
    programDone = (async () => {
      try {
        const { GIFEncoder } = await import('./gifenc.esm.js');
        offered = { bytes, name: 'the replay' };
        if (Module._flightsim_replay_check() !== 0) return;
        gifMaking = gifMaker(GIFEncoder);
        running = watching = true;
        endAsked = null;
        showStatus();
        const status = await Module.ccall('flightsim_export', 'number', ['number'], [flashingSwitch.checked ? 1 : 0], { async: true });
        if (endAsked === null && status !== 2) made = gifMaking.finish(replayEndAt);
      } catch (error) {
        replayNote.textContent = 'The GIF could not be made: ' + (error.message || error);
      } finally {
        running = watching = false;
        gifMaking = null;
        saveGifButton.disabled = false;
        statusLine.textContent = statusBefore;
      }
    })();
    await programDone;
    if (!made) {
      if (endAsked === 'escape') replayNote.textContent = 'The GIF was not made: stopped with Esc.';
      return;
    }
    download(made.bytes, name);
    replayNote.textContent = `Saved as ${name} (${made.frames} pictures, ${(made.centiseconds / 100).toFixed(2)} s, ${made.bytes.length} bytes).`;
  }
  saveGifButton.addEventListener('click', saveGif);

  // A link opened in a page already open changes only the address's fragment.
  window.addEventListener('hashchange', () => { if (location.hash.startsWith(LINK_PREFIX)) watchLink(); });
  async function start() {
    if (location.hash.startsWith(LINK_PREFIX)) {
      await watchLink();
      return;
    }
    play();
  }

  $('again').addEventListener('click', async () => {
    await endProgram('another');  // a GIF being made
    play();
  });

  // For the page's tests: what the display shows, as the game's attributes (one hex digit each).
  function hexOf(view) {
    let text = '';
    for (let i = 0; i < view.length; i += 4096) {
      text += Array.from(view.subarray(i, i + 4096), (a) => (a & 15).toString(16)).join('');
    }
    return text;
  }
  window.flightsim = {
    shownAttributes() {
      return shownAttributes ? hexOf(Module.HEAPU8.subarray(shownAttributes, shownAttributes + WIDTH * HEIGHT)) : '';
    },
    // The same of the picture on the canvas now, the running program's or the last one's.
    lastPicture() { return shownAttributes ? window.flightsim.shownAttributes() : lastShown ? hexOf(lastShown) : ''; },
    picturesShown: () => picturesShown,
    // How the picture is drawn ('webgl' or '2d') and where ('worker' or 'page').
    renderer: () => renderer && renderer.kind,
    drawnIn: () => renderer && (renderer.inWorker ? 'worker' : 'page'),
    // Resolves to the canvas's pixels drawn again now (RGBA, rows from the top) with the
    // attributes and colours of the picture they show.
    canvasPixels: () => renderer.pixels(),
    // Called with each shown picture's attributes (a view into the game's memory), when set.
    onPicture: null,
    running: () => running,
    // Whether the running game shows the flashing effects gently (null before the first start).
    reducedFlashing: () => startedWithReducedFlashing,
    typing: () => typing,
    // The game's scene as the page last heard it, the buttons' mode, and the live region's text.
    scene: () => scene,
    controlsMode: () => controls.mode(),
    announced: () => announcer.text(),
    // The screen's text rows as the page was last told them.
    screenText: () => screenText,
    // The replay the page would save now, as bytes (null when it has none).
    replayBytes: () => { const bytes = replayBytes(); return bytes && Array.from(bytes); },
    watching: () => watching,
  };

  // A failed load: its sentence, and a button that tries that step again.
  const retryButton = $('retry');
  function told(sentence, again) {
    statusLine.textContent = sentence;
    retryButton.hidden = false;
    retryButton.onclick = () => {
      retryButton.hidden = true;
      statusLine.textContent = 'Loading…';
      again();
    };
    retryButton.focus();
  }
  window.flightsimLoader.load({
    flightsimPage: page,
    onRuntimeInitialized: start,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
  }, told);
})();
