// Drawing the game's 640 x 350 picture on the page's canvas, enlarged by whole factors with
// nearest sampling (the browser then scales the canvas smoothly to its 4:3 box). Each picture comes
// as its attributes (one byte a pixel, the low 4 bits its colour) and its 16 colours (red, green,
// blue, alpha each). With WebGL a palette lookup on the GPU enlarges the attributes; else a 2D
// canvas draws them expanded to their colours. Both give the same pixels.
//
// Where the browser can hand a canvas to a worker, the drawing happens in a worker, off the page's
// main thread, which then only posts each picture's bytes. The worker is made from this file's own
// functions (drawing() and drawingWorker() below), so starting it downloads nothing. WebGL is chosen unless it runs
// on a software rasteriser, which costs more than the 2D canvas; `?drawing=webgl` or `?drawing=2d`
// in the page's address chooses instead, to compare the two on one machine.
//
'use strict';
// The drawers, in the page and in the worker alike.
function drawing() {
  const WIDTH = 640, HEIGHT = 350, COLOURS = 16;
  const makeCanvas = (width, height) => {
    if (typeof OffscreenCanvas === 'function') return new OffscreenCanvas(width, height);
    const made = document.createElement('canvas');
    made.width = width;
    made.height = height;
    return made;
  };

  // The last picture, kept to draw again at another size.
  function lastPicture() {
    const picture = { attributes: new Uint8Array(WIDTH * HEIGHT), colours: new Uint8Array(COLOURS * 4) };
    picture.clear = () => {
      picture.attributes.fill(0);
      picture.colours.fill(0);
      for (let i = 3; i < picture.colours.length; i += 4) picture.colours[i] = 255;
    };
    picture.clear();
    return picture;
  }

  function canvas2d(canvas) {
    const context = canvas.getContext('2d', { alpha: false });
    if (!context) return null;
    const source = makeCanvas(WIDTH, HEIGHT);
    const sourceContext = source.getContext('2d');
    const image = sourceContext.createImageData(WIDTH, HEIGHT);
    const pixels = new Uint32Array(image.data.buffer);
    const picture = lastPicture();
    const colourWords = new Uint32Array(picture.colours.buffer);
    const expand = () => {
      const attributes = picture.attributes;
      for (let i = 0; i < attributes.length; ++i) pixels[i] = colourWords[attributes[i] & 15];
      sourceContext.putImageData(image, 0, 0);
    };
    const draw = () => {
      context.imageSmoothingEnabled = false;
      context.drawImage(source, 0, 0, canvas.width, canvas.height);
    };
    return {
      kind: '2d',
      picture,
      show() {
        expand();
        draw();
      },
      draw,
      pixels: () => context.getImageData(0, 0, canvas.width, canvas.height).data,
    };
  }

  const VERTEX_SHADER = `
    attribute vec2 corner;
    void main() { gl_Position = vec4(corner, 0.0, 1.0); }`;
  // Each canvas pixel takes the colour of the picture's pixel it enlarges: the canvas is a whole
  // number of times the picture in each direction, so the division below is exact.
  const FRAGMENT_SHADER = `
    precision mediump float;
    uniform sampler2D attributes;
    uniform sampler2D colours;
    uniform vec2 factor;        // canvas pixels per picture pixel
    uniform float canvasHeight;
    void main() {
      vec2 fromTop = vec2(gl_FragCoord.x, canvasHeight - gl_FragCoord.y);
      vec2 pixel = floor(fromTop / factor);
      float cell = floor(texture2D(attributes, (pixel + 0.5) / vec2(${WIDTH}.0, ${HEIGHT}.0)).r * 255.0 + 0.5);
      float colour = mod(cell, ${COLOURS}.0);
      gl_FragColor = texture2D(colours, vec2((colour + 0.5) / ${COLOURS}.0, 0.5));
    }`;
  const GL_OPTIONS = { alpha: false, antialias: false, depth: false, stencil: false, premultipliedAlpha: false,
                       preserveDrawingBuffer: false, powerPreference: 'low-power' };

  // The program and textures on `gl`; throws when this WebGL cannot run the shaders.
  function build(gl, picture) {
    const shader = (kind, text) => {
      const made = gl.createShader(kind);
      gl.shaderSource(made, text);
      gl.compileShader(made);
      if (!gl.getShaderParameter(made, gl.COMPILE_STATUS)) throw new Error(gl.getShaderInfoLog(made));
      return made;
    };
    const program = gl.createProgram();
    gl.attachShader(program, shader(gl.VERTEX_SHADER, VERTEX_SHADER));
    gl.attachShader(program, shader(gl.FRAGMENT_SHADER, FRAGMENT_SHADER));
    gl.linkProgram(program);
    if (!gl.getProgramParameter(program, gl.LINK_STATUS)) throw new Error(gl.getProgramInfoLog(program));
    gl.useProgram(program);
    gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
    const corner = gl.getAttribLocation(program, 'corner');
    gl.enableVertexAttribArray(corner);
    gl.vertexAttribPointer(corner, 2, gl.FLOAT, false, 0, 0);
    gl.pixelStorei(gl.UNPACK_ALIGNMENT, 1);
    const texture = (unit, format, width, height, data) => {
      gl.activeTexture(gl.TEXTURE0 + unit);
      gl.bindTexture(gl.TEXTURE_2D, gl.createTexture());
      for (const [name, value] of [[gl.TEXTURE_MIN_FILTER, gl.NEAREST], [gl.TEXTURE_MAG_FILTER, gl.NEAREST],
                                   [gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE], [gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE]]) {
        gl.texParameteri(gl.TEXTURE_2D, name, value);
      }
      gl.texImage2D(gl.TEXTURE_2D, 0, format, width, height, 0, format, gl.UNSIGNED_BYTE, data);
    };
    // Unit 0 holds the attributes and unit 1 the colours for good: each picture replaces their contents.
    texture(1, gl.RGBA, COLOURS, 1, picture.colours);
    texture(0, gl.LUMINANCE, WIDTH, HEIGHT, picture.attributes);
    gl.uniform1i(gl.getUniformLocation(program, 'attributes'), 0);
    gl.uniform1i(gl.getUniformLocation(program, 'colours'), 1);
    return { factor: gl.getUniformLocation(program, 'factor'), canvasHeight: gl.getUniformLocation(program, 'canvasHeight') };
  }

  // Whether WebGL works here and on what: { works, software }. Tried on a canvas of its own, since
  // a canvas that gave a WebGL context can give no other.
  function probeWebGL() {
    try {
      const gl = makeCanvas(1, 1).getContext('webgl', GL_OPTIONS);
      if (!gl) return { works: false, software: false };
      build(gl, lastPicture());
      const info = gl.getExtension('WEBGL_debug_renderer_info');
      const name = String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER));
      gl.getExtension('WEBGL_lose_context')?.loseContext();
      return { works: true, software: /swiftshader|llvmpipe|softpipe|software/i.test(name) };
    } catch (error) {
      console.warn('WebGL cannot draw the picture here:', error);
      return { works: false, software: false };
    }
  }

  function webgl(canvas) {
    const gl = canvas.getContext('webgl', GL_OPTIONS);
    if (!gl) return null;
    const picture = lastPicture();
    let state = build(gl, picture);

    function upload() {
      gl.activeTexture(gl.TEXTURE1);
      gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, COLOURS, 1, gl.RGBA, gl.UNSIGNED_BYTE, picture.colours);
      gl.activeTexture(gl.TEXTURE0);
      gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, WIDTH, HEIGHT, gl.LUMINANCE, gl.UNSIGNED_BYTE, picture.attributes);
    }
    function draw() {
      if (!state) return;
      gl.viewport(0, 0, canvas.width, canvas.height);
      gl.uniform2f(state.factor, canvas.width / WIDTH, canvas.height / HEIGHT);
      gl.uniform1f(state.canvasHeight, canvas.height);
      gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
    }
    // A lost context (the GPU reset, or the browser reclaimed it) comes back with nothing in it.
    canvas.addEventListener('webglcontextlost', (event) => {
      event.preventDefault();
      state = null;
    });
    canvas.addEventListener('webglcontextrestored', () => {
      try {
        state = build(gl, picture);
        draw();
      } catch (error) {
        console.warn('WebGL could not start again after losing its context:', error);
      }
    });
    return {
      kind: 'webgl',
      picture,
      show() {
        if (!state) return;
        upload();
        draw();
      },
      draw,
      pixels() {
        const flipped = new Uint8Array(canvas.width * canvas.height * 4);
        gl.readPixels(0, 0, canvas.width, canvas.height, gl.RGBA, gl.UNSIGNED_BYTE, flipped);
        const rows = new Uint8ClampedArray(flipped.length), stride = canvas.width * 4;
        for (let y = 0; y < canvas.height; ++y) {
          rows.set(flipped.subarray((canvas.height - 1 - y) * stride, (canvas.height - y) * stride), y * stride);
        }
        return rows;
      },
    };
  }

  // A drawer for `canvas`: 'webgl', '2d', or 'auto' (WebGL on a GPU, else 2D).
  function drawer(canvas, choice) {
    if (choice !== '2d') {
      const probe = probeWebGL();
      if (probe.works && (choice === 'webgl' || !probe.software)) {
        const drawn = webgl(canvas);  // throws when WebGL fails after all
        if (drawn) return drawn;
      }
    }
    const drawn = canvas2d(canvas);
    if (!drawn) throw new Error('this canvas gives no 2D context');
    return drawn;
  }

  // The common face of a drawer, here or in the worker: resize(width, height), show(attributes,
  // colours) with views of the game's memory, clear(), and for the page's tests pixels(), which
  // resolves to { width, height, pixels, attributes, colours } of the picture drawn again now.
  function local(canvas, choice) {
    const drawn = drawer(canvas, choice);
    return {
      kind: drawn.kind,
      canvas,
      inWorker: false,
      resize(width, height) {
        canvas.width = width;
        canvas.height = height;
        drawn.draw();
      },
      show(attributes, colours) {
        drawn.picture.attributes.set(attributes);
        drawn.picture.colours.set(colours);
        drawn.show();
      },
      clear() {
        drawn.picture.clear();
        drawn.show();
      },
      pixels: async () => {
        drawn.draw();
        return { width: canvas.width, height: canvas.height, pixels: drawn.pixels(),
                 attributes: drawn.picture.attributes.slice(), colours: drawn.picture.colours.slice() };
      },
    };
  }

  // The drawer in the worker; resolves once the worker says how it draws.
  function inWorker(canvas, choice) {
    const offscreen = canvas.transferControlToOffscreen();
    const source = `'use strict';\n(${drawingWorker})((${drawing})());\n`;
    const address = URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
    const worker = new Worker(address);
    URL.revokeObjectURL(address);
    // Buffers the worker has given back, so that pictures cost no new memory.
    const spare = [];
    const waiting = new Map();
    let asked = 0;
    return new Promise((resolve, reject) => {
      worker.onerror = (event) => reject(new Error(event.message || 'the drawing worker failed to start'));
      worker.onmessage = ({ data }) => {
        if (data.started) {
          resolve(face(data.started));
        } else if (data.spare) {
          spare.push(data.spare);
        } else if (data.pixels) {
          waiting.get(data.pixels.asked)(data.pixels);
          waiting.delete(data.pixels.asked);
        }
      };
      worker.postMessage({ start: { canvas: offscreen, choice } }, [offscreen]);
    });
    function face(kind) {
      return {
        kind,
        canvas,
        inWorker: true,
        resize: (width, height) => worker.postMessage({ resize: { width, height } }),
        show(attributes, colours) {
          const buffer = spare.pop() || new ArrayBuffer(WIDTH * HEIGHT + COLOURS * 4);
          const bytes = new Uint8Array(buffer);
          bytes.set(attributes);
          bytes.set(colours, WIDTH * HEIGHT);
          worker.postMessage({ show: buffer }, [buffer]);
        },
        clear: () => worker.postMessage({ clear: true }),
        pixels: () => new Promise((resolve) => {
          waiting.set(++asked, resolve);
          worker.postMessage({ pixels: asked });
        }),
      };
    }
  }

  // How the page draws on `canvas`: in a worker where the browser lets one draw on it, else here.
  // Resolves to the common face above.
  async function create(canvas, choice) {
    if (typeof canvas.transferControlToOffscreen === 'function' && typeof Worker === 'function' &&
        typeof OffscreenCanvas === 'function') {
      try {
        return await inWorker(canvas, choice);
      } catch (error) {
        // The canvas is the worker's now; the page goes on with a fresh one.
        console.warn('The picture cannot be drawn in a worker, the page will draw it:', error);
        canvas = freshCanvas(canvas);
      }
    }
    try {
      return local(canvas, choice);
    } catch (error) {
      // WebGL took the canvas and then failed: the 2D canvas draws on a fresh one.
      console.warn('WebGL could not draw the picture, the 2D canvas will:', error);
      return local(freshCanvas(canvas), '2d');
    }
  }

  // A canvas in the place of `canvas`, which can give no other context than the one it gave.
  function freshCanvas(canvas) {
    const fresh = canvas.cloneNode(false);
    canvas.replaceWith(fresh);
    return fresh;
  }

  return { create, drawer, WIDTH, HEIGHT, COLOURS };
}

// The worker's side: it draws the game's pictures on the page's canvas, handed over as an
// OffscreenCanvas. Each picture arrives as one buffer, the attributes then the 16 colours; the
// buffer goes back to the page for the next picture.
function drawingWorker(drawers) {
  const { WIDTH, HEIGHT } = drawers;
  let canvas = null, drawn = null;
  self.onmessage = ({ data }) => {
    if (data.start) {
      canvas = data.start.canvas;
      drawn = drawers.drawer(canvas, data.start.choice);
      self.postMessage({ started: drawn.kind });
    } else if (data.show) {
      const bytes = new Uint8Array(data.show);
      drawn.picture.attributes.set(bytes.subarray(0, WIDTH * HEIGHT));
      drawn.picture.colours.set(bytes.subarray(WIDTH * HEIGHT));
      drawn.show();
      self.postMessage({ spare: data.show }, [data.show]);
    } else if (data.resize) {
      canvas.width = data.resize.width;
      canvas.height = data.resize.height;
      drawn.draw();
    } else if (data.clear) {
      drawn.picture.clear();
      drawn.show();
    } else if (data.pixels) {
      drawn.draw();
      self.postMessage({ pixels: { asked: data.pixels, width: canvas.width, height: canvas.height, pixels: drawn.pixels(),
                                   attributes: drawn.picture.attributes.slice(), colours: drawn.picture.colours.slice() } });
    }
  };
}

self.flightsimDrawing = drawing();
