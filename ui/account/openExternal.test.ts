import { afterEach, expect, it, vi } from 'vitest';

import { installFakeBridge } from '../host/testing/fakeBridge';
import { openExternalUrl } from './openExternal';

const URL_TO_OPEN = 'https://account.example/';

afterEach(() => {
  vi.restoreAllMocks();
  delete window.hostBridge;
});

it.each([
  ['inside the host: the default browser only', 'host', true, false],
  ['the host refuses: a new browsing context', 'refusing host', true, true],
  ['outside the host: a new browsing context', 'no host', false, true],
] as const)('%s', async (_name, host, viaHost, viaPage) => {
  const bridge =
    host === 'no host'
      ? null
      : installFakeBridge(async () => {
          if (host === 'refusing host') throw `Not allowed to open url ${URL_TO_OPEN}`;
          return null;
        });
  const open = vi.spyOn(window, 'open').mockImplementation(() => null);
  await openExternalUrl(URL_TO_OPEN);
  const invoked = bridge ? vi.mocked(bridge.invoke).mock.calls.map(([cmd]) => cmd) : [];
  expect(invoked.includes('plugin:opener|open_url')).toBe(viaHost);
  expect(open.mock.calls).toEqual(viaPage ? [[URL_TO_OPEN, '_blank', 'noopener,noreferrer']] : []);
});
