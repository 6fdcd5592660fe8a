// What a screen reader hears of the game: the screen's text as it changes, in a polite live
// region. The menu, the help, the questions and the closing texts are read whole; in a mission the
// messages, the enemies left and the health. A player who hears everything would hear nothing
// useful, so the region changes at most once every 2 s and tells the health at most every 5 s.
'use strict';
window.flightsimAnnouncer = function (region) {
  const EVERY_MS = 2000;
  const HEALTH_EVERY_MS = 5000;
  const HUD = /Health:\s*(-?\d+)\s+Enemies left:\s*(-?\d+)/;

  let told = { scene: '', lines: [], enemies: null, health: null };
  let healthToldAt = -Infinity;
  let spokenAt = -Infinity;
  let waiting = '';  // the next announcement, held back until its time
  let timer = 0;

  const linesOf = (text) => text.split('\n').map((line) => line.replace(/\s+/g, ' ').trim()).filter(Boolean);

  function speak(now) {
    timer = 0;
    if (!waiting) return;
    region.textContent = waiting;
    waiting = '';
    spokenAt = now;
  }
  function queue(words) {
    if (!words) return;
    // (a long burst keeps its newest words)
    waiting = (waiting ? waiting + ' ' + words : words).slice(-400);
    const now = performance.now();
    if (now - spokenAt >= EVERY_MS) speak(now);
    else if (!timer) timer = setTimeout(() => speak(performance.now()), spokenAt + EVERY_MS - now);
  }

  return {
    text: () => region.textContent,
    // The game's screen changed: its scene, whether it takes a typed line, and its text.
    update(scene, typing, text) {
      const lines = linesOf(text);
      const hud = lines.map((line) => HUD.exec(line)).find(Boolean);
      const said = [];
      if (scene !== told.scene) waiting = '';  // what was held back belongs to the screen gone
      if (scene === 'mission' && hud) {
        // The messages and questions: every line but the health line, when new.
        for (const line of lines) if (!HUD.test(line) && !told.lines.includes(line)) said.push(line);
        const [, health, enemies] = hud.map(Number);
        if (enemies !== told.enemies) said.push(`Enemies left: ${enemies}.`);
        const now = performance.now();
        if (health !== told.health && (told.health === null || now - healthToldAt >= HEALTH_EVERY_MS)) {
          said.push(`Health: ${health}.`);
          told.health = health;
          healthToldAt = now;
        }
        told.enemies = enemies;
      } else if (lines.join(' ') !== told.lines.join(' ')) {
        said.push(...lines);
      }
      told = { ...told, scene, lines };
      queue(said.join(' '));
    },
    reset() {
      clearTimeout(timer);
      timer = 0;
      waiting = '';
      told = { scene: '', lines: [], enemies: null, health: null };
    },
  };
};
