// A static server of a folder on a free port of the loopback, as any web server would serve the page.
import fs from "node:fs";
import http from "node:http";
import path from "node:path";

const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm" };

// Serves root until close(); every answer carries the extra headers given. answer(path) may
// take a request over, as a misconfigured or stalled server would: it returns { status, type, body },
// or "stall" for a request that is never answered, or nothing for the file.
export async function serve(root, headers = {}, answer = () => undefined) {
  const base = path.resolve(root);
  const server = http.createServer((request, response) => {
    const wanted = decodeURIComponent(new URL(request.url, "http://host").pathname);
    const own = answer(wanted);
    if (own === "stall") return;
    if (own) {
      response.writeHead(own.status ?? 200, { "content-type": own.type ?? "text/plain" }).end(own.body);
      return;
    }
    const file = path.join(base, wanted === "/" ? "index.html" : wanted);
    if (!file.startsWith(base + path.sep)) {
      response.writeHead(403).end();
      return;
    }
    fs.readFile(file, (error, bytes) => {
      if (error) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, { "content-type": types[path.extname(file)] || "text/plain", ...headers });
      response.end(bytes);
    });
  });
  await new Promise((ready) => server.listen(0, "127.0.0.1", ready));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    // A stalled request's connection too.
    close: () => { server.close(); server.closeAllConnections(); },
  };
}
