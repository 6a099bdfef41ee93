// The web build served on loopback and a Chromium to open it, for one suite: call inside `describe`.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { after, before } from 'node:test';
import { fileURLToPath } from 'node:url';

import { launchChromium } from './chromium.mjs';
import { startStaticServer } from './static_server.mjs';

export const DIST = fileURLToPath(new URL('../../dist', import.meta.url));

// `server` and `browser` are set once the suite's `before` has run.
export function builtUiInChromium() {
  const ui = { server: null, browser: null };
  before(async () => {
    assert.ok(existsSync(`${DIST}/index.html`), `no web build in ${DIST}: run npm run build in ui/`);
    ui.server = await startStaticServer(DIST);
    ui.browser = await launchChromium();
  });
  after(async () => {
    await ui.browser?.close();
    await ui.server?.close();
  });
  return ui;
}
