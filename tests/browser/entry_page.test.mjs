// The built web UI in a real browser without the desktop host: routing, host test and theme.
import assert from 'node:assert/strict';
import { readdirSync } from 'node:fs';
import { describe, it } from 'node:test';

import { builtUiInChromium, DIST } from './built_ui.mjs';

describe('entry page in Chromium', () => {
  const ui = builtUiInChromium();

  // Opens an address and gives the page with the errors it reported while loading.
  async function open(address) {
    const page = await ui.browser.context.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    page.on('console', (message) => message.type() === 'error' && errors.push(message.text()));
    await page.goto(ui.server.origin + address, { waitUntil: 'load' });
    await page.waitForFunction(() => document.getElementById('root')?.childElementCount > 0);
    return { page, errors };
  }

  for (const [address, view, selector] of [
    ['/index.html', 'board', '.board'],
    ['/index.html?note=', 'board', '.board'],
    ['/index.html?note=abc', 'note', '.note-missing'],
  ]) {
    it(`${address} shows the ${view} view`, async () => {
      const { page, errors } = await open(address);
      assert.equal(await page.getAttribute('html', 'data-view'), view);
      assert.equal(await page.locator(`#root > ${selector}`).count(), 1);
      assert.deepEqual(errors, []);
      await page.close();
    });
  }

  it('runs without the host', async () => {
    const { page } = await open('/index.html');
    const event = readdirSync(`${DIST}/assets`).find((name) => /^event-[\w-]{8}\.js$/.test(name));
    assert.ok(event, 'the build has an event module');
    const result = await page.evaluate(async (url) => {
      const module = await import(url);
      const outcome = await module.listen('notes-changed', () => undefined).then(
        () => 'subscribed',
        (error) => error,
      );
      return { bridge: 'hostBridge' in window, outcome };
    }, `/assets/${event}`);
    assert.deepEqual(result, { bridge: false, outcome: 'The desktop host is not available.' });
    await page.close();
  });

  it('applies the theme base', async () => {
    const { page } = await open('/index.html');
    const theme = await page.evaluate(() => {
      const root = getComputedStyle(document.documentElement);
      const hidden = document.createElement('div');
      hidden.hidden = true;
      hidden.style.display = 'block';
      document.body.append(hidden);
      const vars = ['--navy', '--navy-2', '--orange', '--orange-2', '--ink', '--muted', '--line'];
      return {
        vars: vars.map((name) => root.getPropertyValue(name).trim()),
        color: root.color,
        fontSize: root.fontSize,
        bodyMargin: getComputedStyle(document.body).margin,
        rootHeight: document.getElementById('root').getBoundingClientRect().height === window.innerHeight,
        boxSizing: getComputedStyle(document.getElementById('root')).boxSizing,
        hiddenDisplay: getComputedStyle(hidden).display,
      };
    });
    assert.deepEqual(theme, {
      vars: ['#0d2a5e', '#16397a', '#f26b22', '#ff8a2a', '#1d2433', '#5d6678', '#dfe3ea'],
      color: 'rgb(29, 36, 51)',
      fontSize: '14px',
      bodyMargin: '0px',
      rootHeight: true,
      boxSizing: 'border-box',
      hiddenDisplay: 'none',
    });
    await page.close();
  });

  it('serves the page icon', async () => {
    const { page } = await open('/index.html');
    const href = await page.getAttribute('link[rel=icon]', 'href');
    const response = await page.request.get(ui.server.origin + href);
    assert.equal(response.status(), 200);
    assert.equal(response.headers()['content-type'], 'image/png');
    await page.close();
  });
});
