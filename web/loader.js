// Fetching and starting the game's program for page.js: flightsim.js (emscripten's runtime) and
// flightsim.wasm (the game). Any failure to fetch or compile either is told in one sentence with a
// "Try again" button that retries the step that failed. Once the game runs, the service worker
// (service-worker.js) is asked to keep the site for playing offline.
'use strict';
window.flightsimLoader = (function () {
  const RUNTIME = 'flightsim.js', PROGRAM = 'flightsim.wasm';

  // A failure told to the player: `message` is the sentence the page shows.
  class LoadFailure extends Error {}

  const downloadFailure = (name, why) => new LoadFailure(`The game's file ${name} could not be downloaded (${why}).`);

  // The program instantiated with emscripten's `imports`; rejects with a LoadFailure.
  async function instantiateProgram(imports) {
    let response;
    try {
      // Matches the page's preload hint (same mode and credentials), so the download is shared.
      response = await fetch(PROGRAM, { credentials: 'same-origin' });
    } catch (error) {
      throw downloadFailure(PROGRAM, error.message || 'the network failed');
    }
    if (!response.ok) throw downloadFailure(PROGRAM, `the server answered ${response.status} ${response.statusText}`.trim());
    try {
      // Compiled while it downloads when the server names its type; some static servers do not.
      const streams = typeof WebAssembly.instantiateStreaming === 'function' &&
                      (response.headers.get('Content-Type') || '').startsWith('application/wasm');
      if (streams) return await WebAssembly.instantiateStreaming(response, imports);
      return await WebAssembly.instantiate(await response.arrayBuffer(), imports);
    } catch (error) {
      if (error instanceof WebAssembly.CompileError || error instanceof WebAssembly.LinkError ||
          error instanceof WebAssembly.RuntimeError) {
        throw new LoadFailure(`This browser could not compile the game's file ${PROGRAM} (${error.message}).`);
      }
      throw downloadFailure(PROGRAM, error.message || 'the download broke off');
    }
  }

  function keepOffline() {
    if (!('serviceWorker' in navigator)) return;
    navigator.serviceWorker.register('service-worker.js').catch((error) => {
      console.warn('The site could not be kept for playing offline:', error);
    });
  }

  // Loads the game into `module` (emscripten's Module object, installed on window here). `told`
  // shows a failure's sentence and calls its argument when the player asks to try again.
  function load(module, told) {
    const started = module.onRuntimeInitialized;
    module.onRuntimeInitialized = () => {
      keepOffline();
      started();
    };
    module.instantiateWasm = (imports, receive) => {
      const attempt = () => {
        instantiateProgram(imports).then(
            (result) => receive(result.instance, result.module),
            (failure) => told(failure instanceof LoadFailure ? failure.message : String(failure), attempt));
      };
      attempt();
      return {};  // the exports come later, through `receive`
    };
    window.Module = module;
    const addRuntime = () => {
      const script = document.createElement('script');
      script.src = RUNTIME;
      script.onerror = () => {
        script.remove();
        told(`The game's file ${RUNTIME} could not be downloaded.`, addRuntime);
      };
      document.body.appendChild(script);
    };
    addRuntime();
  }

  return { load };
})();
