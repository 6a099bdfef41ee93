// Values every web module shares: identity, the host test and the platform test.
export {
  ABOUT_COPYRIGHT,
  ABOUT_FAMILY_LINE,
  ABOUT_MADE_BY,
  PUBLISHER_SITE_LABEL,
  PUBLISHER_SITE_URL,
} from '../settings';
export { hasNativeHost } from '../host/bridge';

export const APP_NAME = 'Quillet';
export const APP_VERSION = '0.1.4';

export interface PlatformInfo {
  platform?: string;
  userAgent?: string;
}

export function detectMac(nav: PlatformInfo | undefined): boolean {
  if (!nav) return false;
  const text = nav.platform ? nav.platform : (nav.userAgent ?? '');
  return /Mac|iPhone|iPad/.test(text);
}

export function quickCaptureLabel(isMac: boolean): string {
  return isMac ? '⌘⇧N' : 'Ctrl+Shift+N';
}

export const IS_MAC: boolean = detectMac(typeof navigator === 'undefined' ? undefined : navigator);
export const QUICK_CAPTURE_LABEL: string = quickCaptureLabel(IS_MAC);
