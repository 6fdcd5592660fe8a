// A small web server for the built site, as a static host should serve it: each file's type, its
// .br or .gz copy with Content-Encoding when the browser takes that encoding, and revalidation by
// ETag, so that a second look at an unchanged file costs a 304. `make web-serve` runs it:
//   node web/serve.mjs --site build/web/site [--port 8015] [--host 127.0.0.1]
// The page tests and the benchmark serve the site through serveSite() below.
import { createServer } from 'node:http';
import { constants } from 'node:fs';
import { open } from 'node:fs/promises';
import { extname, resolve, sep } from 'node:path';
import { pathToFileURL } from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8', '.wasm': 'application/wasm', '.svg': 'image/svg+xml', '.png': 'image/png',
  '.webmanifest': 'application/manifest+json', '.json': 'application/json',
};
// Preferred first: brotli is the smaller.
const ENCODINGS = [['br', '.br'], ['gzip', '.gz']];
// The site's files are small; anything larger is no file of the site.
const LARGEST_FILE = 64 * 1024 * 1024;

// The encodings a request's Accept-Encoding allows (q=0 refuses one).
function acceptedEncodings(header) {
  const accepted = new Set();
  for (const part of (header || '').split(',')) {
    const [name, ...parameters] = part.trim().toLowerCase().split(';');
    const refused = parameters.some((p) => /^\s*q\s*=\s*0(\.0*)?\s*$/.test(p));
    if (name && !refused) accepted.add(name);
  }
  return accepted;
}

// A regular file's handle and its stat, or null (absent, a folder, a FIFO or too large).
async function openRegular(path) {
  let handle;
  try {
    // Never blocks on a FIFO: O_NONBLOCK, then anything but a regular file is refused.
    handle = await open(path, constants.O_RDONLY | constants.O_NONBLOCK);
    const stat = await handle.stat();
    if (stat.isFile() && stat.size <= LARGEST_FILE) return { handle, stat };
  } catch {
    // absent or unreadable: not found
  }
  await handle?.close();
  return null;
}

// Serves `root` on `port` (0: any free one) of `host`. Resolves to { url, close, requests }, where
// `requests` lists each request answered as { path, status, encoding }.
export function serveSite(root, { port = 0, host = '127.0.0.1' } = {}) {
  const top = resolve(root);
  const requests = [];
  const server = createServer(async (request, response) => {
    const answer = (status, headers = {}, body = '') => {
      response.writeHead(status, headers);
      response.end(request.method === 'HEAD' ? undefined : body);
    };
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      requests.push({ path: request.url, status: 405, encoding: '' });
      return answer(405, { Allow: 'GET, HEAD' }, 'only GET and HEAD\n');
    }
    let path;
    try {
      path = decodeURIComponent(new URL(request.url, 'http://site').pathname);
    } catch {
      path = '\0';
    }
    if (path.endsWith('/')) path += 'index.html';
    const file = resolve(top, '.' + path);
    const inside = file.startsWith(top + sep) && !path.includes('\0');
    const accepted = acceptedEncodings(request.headers['accept-encoding']);
    let found = null, sent = '';
    if (inside) {
      for (const [name, suffix] of ENCODINGS) {
        if (!accepted.has(name)) continue;
        found = await openRegular(file + suffix);
        if (found) {
          sent = name;
          break;
        }
      }
      found ??= await openRegular(file);
    }
    if (!found) {
      requests.push({ path, status: 404, encoding: '' });
      return answer(404, { 'Content-Type': 'text/plain; charset=utf-8' }, 'not found\n');
    }
    try {
      const { handle, stat } = found;
      const tag = `"${stat.size.toString(16)}-${Math.floor(stat.mtimeMs).toString(16)}${sent ? '-' + sent : ''}"`;
      const headers = {
        'Content-Type': TYPES[extname(file)] || 'application/octet-stream',
        // Always asked again, answered 304 while unchanged: a new build is seen at once.
        'Cache-Control': 'no-cache',
        ETag: tag,
        Vary: 'Accept-Encoding',
      };
      if (sent) headers['Content-Encoding'] = sent;
      if (request.headers['if-none-match'] === tag) {
        requests.push({ path, status: 304, encoding: sent });
        return answer(304, headers);
      }
      const body = await handle.readFile();
      headers['Content-Length'] = body.length;
      requests.push({ path, status: 200, encoding: sent });
      answer(200, headers, body);
    } finally {
      await found.handle.close();
    }
  });
  return new Promise((resolvePromise, reject) => {
    server.on('error', reject);
    server.listen(port, host, () => {
      resolvePromise({
        url: `http://${host}:${server.address().port}/`,
        requests,
        close: () => {
          server.close();
          server.closeAllConnections();
        },
      });
    });
  });
}

if (import.meta.url === pathToFileURL(process.argv[1] || '').href) {
  const args = process.argv.slice(2), given = {};
  for (let i = 0; i + 1 < args.length; i += 2) given[args[i].replace(/^--/, '')] = args[i + 1];
  if (!given.site || args.length % 2 !== 0) {
    console.error('usage: node web/serve.mjs --site BUILD/web/site [--port 8015] [--host 127.0.0.1]');
    process.exit(2);
  }
  const port = Number(given.port ?? 8015);
  if (!Number.isInteger(port) || port < 0 || port > 65535) {
    console.error(`serve.mjs: ${given.port} is no port number`);
    process.exit(2);
  }
  try {
    const { url } = await serveSite(given.site, { port, host: given.host ?? '127.0.0.1' });
    console.log(`Serving ${given.site} at ${url} (Ctrl+C stops)`);
  } catch (error) {
    console.error(`serve.mjs: cannot serve on ${given.host ?? '127.0.0.1'}:${port}: ${error.message}`);
    process.exit(1);
  }
}
