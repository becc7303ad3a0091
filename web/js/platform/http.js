// HTTP through fetch, with the desktop client's time-outs and reply limit: the
// connection (headers) must arrive within the connect time-out, the whole reply
// within the total one, and the body may not grow past the limit.

// The error text of a finished reply: empty below 400, as the desktop's client.
export function statusError(status) {
  return status >= 400 ? `HTTP ${status}` : '';
}

// multipart/form-data text parts, in the order given: [["name", "value"], ...].
export function formOf(partsJson) {
  if (!partsJson) return undefined;
  const parts = JSON.parse(partsJson);
  const form = new FormData();
  for (const [name, value] of parts) form.append(String(name), String(value));
  return form;
}

class Stop extends Error {
  constructor(text) {
    super(text);
    this.stopText = text;
  }
}

async function readLimited(response, maxBytes) {
  if (!response.body) return new Uint8Array(await response.arrayBuffer());
  const reader = response.body.getReader();
  const chunks = [];
  let total = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    total += value.length;
    if (maxBytes > 0 && total > maxBytes) {
      reader.cancel().catch(() => {});
      throw new Stop(`The reply is larger than ${maxBytes} bytes`);
    }
    chunks.push(value);
  }
  const body = new Uint8Array(total);
  let at = 0;
  for (const c of chunks) {
    body.set(c, at);
    at += c.length;
  }
  return body;
}

// done(id, status, bodyBytes, errorText) is called once per request, never for a
// cancelled one.
export class Http {
  constructor(done, fetchImpl = (...a) => fetch(...a)) {
    this.done = done;
    this.fetch = fetchImpl;
    this.calls = new Map();
  }

  send(id, method, url, partsJson, connectTimeoutMs, timeoutMs, maxBytes) {
    const controller = new AbortController();
    const call = { controller, stopText: '', timers: [] };
    this.calls.set(id, call);
    const stopAfter = (ms, text) => {
      if (!(ms > 0)) return null;
      const timer = setTimeout(() => { call.stopText = text; controller.abort(); }, ms);
      call.timers.push(timer);
      return timer;
    };
    const connectTimer = stopAfter(connectTimeoutMs, `Connection timed out after ${connectTimeoutMs} milliseconds`);
    stopAfter(timeoutMs, `Operation timed out after ${timeoutMs} milliseconds`);
    const finish = (status, body, error) => {
      call.timers.forEach(clearTimeout);
      if (this.calls.get(id) !== call) return;  // cancelled
      this.calls.delete(id);
      this.done(id, status, body, error);
    };
    let status = 0;
    (async () => {
      let body;
      try {
        const init = { method: method === 'POST' ? 'POST' : 'GET', signal: controller.signal,
          credentials: 'omit', redirect: 'follow', cache: 'no-store' };
        if (init.method === 'POST') init.body = formOf(partsJson);
        const response = await this.fetch(url, init);
        status = response.status;
        if (connectTimer !== null) clearTimeout(connectTimer);  // connected: only the total time-out counts now
        body = await readLimited(response, maxBytes);
      } catch (e) {
        const text = e instanceof Stop ? e.stopText : call.stopText || `Could not connect: ${e && e.message ? e.message : e}`;
        finish(e instanceof Stop ? status : 0, new Uint8Array(0), text);
        return;
      }
      finish(status, body, statusError(status));
    })();
  }

  cancel(id) {
    const call = this.calls.get(id);
    if (!call) return;
    this.calls.delete(id);
    call.timers.forEach(clearTimeout);
    call.controller.abort();
  }
}
