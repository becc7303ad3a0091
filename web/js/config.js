// The settings the core starts with, as the environment the desktop reads: built
// from defaults for where the page is served, an optional config.json beside it,
// and the page address's query, later ones winning.

export const SERVER_NAMES = ['ZENVOR_MAIN_URL', 'ZENVOR_REPORT_URL', 'ZENVOR_SCORE_URL', 'ZENVOR_STUDENT_URL'];

// An http(s) address without a trailing slash, or null for anything else.
export function serverAddress(text) {
  if (typeof text !== 'string' || text.trim() === '') return null;
  let url;
  try {
    url = new URL(text.trim());
  } catch {
    return null;
  }
  if (url.protocol !== 'http:' && url.protocol !== 'https:') return null;
  return url.href.replace(/\/+$/, '');
}

// A page on this machine only: the query may then point the app at other servers.
// Anywhere else a link could send a signed-in user's token to a stranger's server.
export function isLoopback(hostname) {
  return hostname === 'localhost' || hostname === '[::1]' || /^127(\.\d{1,3}){3}$/.test(hostname);
}

// `location` is the page's URL object, `fileConfig` what config.json held (or null).
// Returns { env, problems }: problems are texts for the log, one per value refused.
export function buildEnv(location, fileConfig) {
  const env = {};
  const problems = [];
  // The reference server serves the app at /app/: its own origin is the server.
  if (location.pathname.startsWith('/app/') || location.pathname === '/app') {
    for (const name of SERVER_NAMES) env[name] = location.origin;
  }
  const fromFile = fileConfig && typeof fileConfig.env === 'object' && fileConfig.env ? fileConfig.env : {};
  for (const [name, value] of Object.entries(fromFile)) {
    if (!/^ZENVOR_[A-Z0-9_]+$/.test(name)) problems.push(`config.json: "${name}" is no setting name; ignored`);
    else env[name] = String(value);
  }
  if (!isLoopback(location.hostname)) {
    if ([...location.searchParams.keys()].some((k) => k === 'server' || k.startsWith('env.')))
      problems.push('settings in the address are taken only on this machine (localhost); ignored');
    return { env, problems };
  }
  const server = location.searchParams.get('server');
  if (server !== null) {
    const address = serverAddress(server);
    if (address === null) problems.push(`?server=${server}: not an http(s) address; ignored`);
    else for (const name of SERVER_NAMES) env[name] = address;
  }
  for (const [key, value] of location.searchParams) {
    if (!key.startsWith('env.')) continue;
    const name = key.slice(4);
    if (!/^ZENVOR_[A-Z0-9_]+$/.test(name)) problems.push(`?${key}: "${name}" is no setting name; ignored`);
    else env[name] = value;
  }
  return { env, problems };
}
