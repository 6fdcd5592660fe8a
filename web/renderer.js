// Drawing the game's 640 x 350 picture on the page's canvas, enlarged by whole factors with
// nearest sampling (the browser then scales the canvas smoothly to its 4:3 box). With WebGL the
// picture goes up as its attributes (one byte a pixel) and the 16 colours, and a palette lookup
// on the GPU enlarges it: a quarter of the bytes of the RGBA picture, and no scaling on the main
// thread. Without WebGL, the RGBA picture is drawn on a 2D canvas. Both give the same pixels.
'use strict';
window.flightsimRenderer = (function () {
  const WIDTH = 640, HEIGHT = 350, COLOURS = 16;

  function canvas2d(canvas) {
    const context = canvas.getContext('2d', { alpha: false });
    const source = document.createElement('canvas');
    source.width = WIDTH;
    source.height = HEIGHT;
    const sourceContext = source.getContext('2d');
    const draw = () => {
      context.imageSmoothingEnabled = false;
      context.drawImage(source, 0, 0, canvas.width, canvas.height);
    };
    return {
      kind: '2d',
      canvas,
      drawsAttributes: false,
      clear() {
        sourceContext.fillStyle = '#000';
        sourceContext.fillRect(0, 0, WIDTH, HEIGHT);
        draw();
      },
      // `rgba`: the picture as bytes red, green, blue, alpha (a view of WIDTH * HEIGHT * 4 bytes).
      show({ rgba }) {
        sourceContext.putImageData(new ImageData(new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length), WIDTH, HEIGHT), 0, 0);
        draw();
      },
      draw,
      pixels() {
        draw();
        return context.getImageData(0, 0, canvas.width, canvas.height).data;
      },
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

  function webgl(canvas) {
    const options = { alpha: false, antialias: false, depth: false, stencil: false, premultipliedAlpha: false,
                      preserveDrawingBuffer: false, powerPreference: 'low-power' };
    const gl = canvas.getContext('webgl', options);
    if (!gl) return null;
    const lastAttributes = new Uint8Array(WIDTH * HEIGHT);
    const lastColours = new Uint8Array(COLOURS * 4);
    let state = null;

    function build() {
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
      const corners = gl.createBuffer();
      gl.bindBuffer(gl.ARRAY_BUFFER, corners);
      gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
      const corner = gl.getAttribLocation(program, 'corner');
      gl.enableVertexAttribArray(corner);
      gl.vertexAttribPointer(corner, 2, gl.FLOAT, false, 0, 0);
      gl.pixelStorei(gl.UNPACK_ALIGNMENT, 1);
      const texture = (unit, format, width, height, data) => {
        gl.activeTexture(gl.TEXTURE0 + unit);
        const made = gl.createTexture();
        gl.bindTexture(gl.TEXTURE_2D, made);
        for (const [name, value] of [[gl.TEXTURE_MIN_FILTER, gl.NEAREST], [gl.TEXTURE_MAG_FILTER, gl.NEAREST],
                                     [gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE], [gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE]]) {
          gl.texParameteri(gl.TEXTURE_2D, name, value);
        }
        gl.texImage2D(gl.TEXTURE_2D, 0, format, width, height, 0, format, gl.UNSIGNED_BYTE, data);
        return made;
      };
      // Unit 0 holds the attributes and unit 1 the colours for good: each picture replaces their contents.
      texture(1, gl.RGBA, COLOURS, 1, lastColours);
      texture(0, gl.LUMINANCE, WIDTH, HEIGHT, lastAttributes);
      gl.uniform1i(gl.getUniformLocation(program, 'attributes'), 0);
      gl.uniform1i(gl.getUniformLocation(program, 'colours'), 1);
      return { factor: gl.getUniformLocation(program, 'factor'), canvasHeight: gl.getUniformLocation(program, 'canvasHeight') };
    }

    function upload() {
      gl.activeTexture(gl.TEXTURE1);
      gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, COLOURS, 1, gl.RGBA, gl.UNSIGNED_BYTE, lastColours);
      gl.activeTexture(gl.TEXTURE0);
      gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, WIDTH, HEIGHT, gl.LUMINANCE, gl.UNSIGNED_BYTE, lastAttributes);
    }

    function draw() {
      if (!state) return;
      gl.viewport(0, 0, canvas.width, canvas.height);
      gl.uniform2f(state.factor, canvas.width / WIDTH, canvas.height / HEIGHT);
      gl.uniform1f(state.canvasHeight, canvas.height);
      gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
    }

    state = build();  // throws when this WebGL cannot run the shaders
    // A lost context (the GPU reset, or the browser reclaimed it) comes back with nothing in it.
    canvas.addEventListener('webglcontextlost', (event) => {
      event.preventDefault();
      state = null;
    });
    canvas.addEventListener('webglcontextrestored', () => {
      try {
        state = build();
        upload();
        draw();
      } catch (error) {
        console.warn('WebGL could not start again after losing its context:', error);
      }
    });

    return {
      kind: 'webgl',
      canvas,
      drawsAttributes: true,
      clear() {
        lastAttributes.fill(0);
        lastColours.fill(0);
        for (let i = 3; i < lastColours.length; i += 4) lastColours[i] = 255;
        if (state) upload();
        draw();
      },
      // `attributes`: one byte a pixel, the low 4 bits its colour; `colours`: 16 x red, green, blue, alpha.
      show({ attributes, colours }) {
        lastAttributes.set(attributes);
        lastColours.set(colours);
        if (!state) return;
        upload();
        draw();
      },
      draw,
      pixels() {
        draw();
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

  // The WebGL renderer where the browser has WebGL, else the 2D canvas. A canvas that gave a WebGL
  // context can give no other, so a failed WebGL start leaves it for a fresh one.
  function create(canvas) {
    try {
      const drawn = webgl(canvas);
      if (drawn) return drawn;
    } catch (error) {
      console.warn('WebGL could not draw the picture, the 2D canvas will:', error);
      const fresh = canvas.cloneNode(false);
      canvas.replaceWith(fresh);
      canvas = fresh;
    }
    return canvas2d(canvas);
  }

  return { create };
})();
