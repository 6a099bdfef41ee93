import { afterEach, describe, expect, it } from 'vitest';

import {
  APP_NAME,
  APP_VERSION,
  detectMac,
  hasNativeHost,
  IS_MAC,
  QUICK_CAPTURE_LABEL,
  quickCaptureLabel,
} from './shell';

describe('identity', () => {
  it('matches the native half', () => {
    expect(APP_NAME).toBe('Quillet');
    expect(APP_VERSION).toBe('0.1.4');
  });
});

describe('detectMac and the quick-capture label', () => {
  it.each([
    [{ platform: 'MacIntel', userAgent: '' }, true, '⌘⇧N'],
    [{ platform: 'iPhone', userAgent: '' }, true, '⌘⇧N'],
    [{ platform: 'iPad', userAgent: '' }, true, '⌘⇧N'],
    [{ platform: 'Linux x86_64', userAgent: 'Mozilla/5.0 (Macintosh)' }, false, 'Ctrl+Shift+N'],
    [{ platform: 'Win32', userAgent: '' }, false, 'Ctrl+Shift+N'],
    [{ platform: 'mac', userAgent: '' }, false, 'Ctrl+Shift+N'],
    [{ platform: '', userAgent: 'Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)' }, true, '⌘⇧N'],
    [{ platform: '', userAgent: 'Mozilla/5.0 (X11; Linux x86_64)' }, false, 'Ctrl+Shift+N'],
    [undefined, false, 'Ctrl+Shift+N'],
  ])('%j is Mac: %s', (nav, mac, label) => {
    expect(detectMac(nav)).toBe(mac);
    expect(quickCaptureLabel(detectMac(nav))).toBe(label);
  });

  it('is fixed from the page navigator at load', () => {
    expect(IS_MAC).toBe(detectMac(navigator));
    expect(QUICK_CAPTURE_LABEL).toBe(quickCaptureLabel(IS_MAC));
  });
});

describe('hasNativeHost', () => {
  afterEach(() => {
    delete window.hostBridge;
  });

  it('tests the presence of the bridge anew at each call', () => {
    expect(hasNativeHost()).toBe(false);
    window.hostBridge = undefined;
    expect(hasNativeHost()).toBe(true);
    delete window.hostBridge;
    expect(hasNativeHost()).toBe(false);
  });
});
