// The on-screen controls of the browser edition: the buttons the screen needs (told by the game's
// scene), a finger holding a button down, a finger sliding onto another button pressing that one,
// and a tap on the title's picture. web/page.js hands the presses and releases to the game, which
// repeats every held control in turns.
'use strict';
window.flightsimTouchControls = function (parts) {
  const { panel, picture, press, release, send, codeOfName } = parts;
  const buttons = Array.from(panel.querySelectorAll('button'));
  // A button of one of the game's actions sends that action's key (actions.js); Enter sends Enter.
  const codeOf = (button) =>
    button.dataset.action ? self.flightsimActions[button.dataset.action].key : codeOfName(button.dataset.key);
  let mode = 'title';

  // Yes and No answer a question: the game takes a typed line, so each types its letter and Enter.
  const ANSWERS = { yes: 'y', no: 'n' };
  function answer(button) {
    send(codeOfName(ANSWERS[button.dataset.key]));
    send(codeOfName('enter'));
  }

  // Each finger (pointer) holds at most one button; sliding onto another lets go of the first.
  const heldBy = new Map();  // pointer id -> button
  const holder = (button) => 'touch ' + button.dataset.key;
  function hold(pointer, button) {
    const before = heldBy.get(pointer);
    if (before === button) return;
    if (before) {
      before.classList.remove('held');
      release(holder(before));
      heldBy.delete(pointer);
    }
    if (!button) return;
    heldBy.set(pointer, button);
    button.classList.add('held');
    if (ANSWERS[button.dataset.key]) answer(button);
    else press(holder(button), codeOf(button));
  }
  const buttonAt = (x, y) => {
    const found = document.elementFromPoint(x, y);
    const button = found && found.closest('#touch button');
    return button && !button.hidden ? button : null;
  };

  for (const button of buttons) {
    button.addEventListener('pointerdown', (event) => {
      event.preventDefault();
      // The moves of this finger keep coming here wherever it goes.
      button.setPointerCapture(event.pointerId);
      hold(event.pointerId, button);
    });
    button.addEventListener('pointermove', (event) => {
      if (heldBy.has(event.pointerId)) hold(event.pointerId, buttonAt(event.clientX, event.clientY));
    });
    for (const end of ['pointerup', 'pointercancel', 'lostpointercapture']) {
      button.addEventListener(end, (event) => hold(event.pointerId, null));
    }
    button.addEventListener('contextmenu', (event) => event.preventDefault());
    // Worked from a keyboard or a screen reader: one key, or the answer.
    button.addEventListener('click', (event) => {
      if (event.detail !== 0) return;
      if (ANSWERS[button.dataset.key]) answer(button);
      else send(codeOf(button));
    });
  }

  // Mended: on the title a tap (or a click) on the picture is Space, as the first screen asks for
  // a key; elsewhere it only gives the keys to the game.
  picture.addEventListener('click', () => {
    if (mode === 'title') send(codeOfName('space'));
  });

  // The screen's mode from the game's scene: which buttons it needs.
  function modeOf(scene, typing) {
    if (scene === 'title' || scene === 'replay') return scene;  // a replay watched takes no controls
    if (typing) return scene === 'mission' ? 'question' : 'line';
    if (scene === 'menu' || scene === 'mission' || scene === 'help') return scene;
    return 'line';
  }

  return {
    mode: () => mode,
    show(scene, typing) {
      mode = modeOf(scene, typing);
      for (const button of buttons) {
        const shown = button.dataset.modes.split(' ').includes(mode);
        button.hidden = !shown;
        if (shown) continue;
        for (const [pointer, held] of heldBy) if (held === button) hold(pointer, null);
      }
      panel.dataset.mode = mode;
    },
    // Everything let go (the page lost focus or the game ended).
    releaseAll() {
      for (const pointer of Array.from(heldBy.keys())) hold(pointer, null);
    },
  };
};
