import { hasNativeHost, hostInvoke, hostListen, loadOpenerModule } from '../host';
import type { AccountDeps } from './types';

export function hasAccountHost(): boolean {
  return hasNativeHost();
}

// The host services of this program; the opener module is loaded on first use.
export function loadAccountDeps(): AccountDeps {
  return {
    invoke: (command, args) => hostInvoke(command, args),
    listen: (event, handler) => hostListen(event, (received) => handler(received.payload)),
    openUrl: async (url) => (await loadOpenerModule()).openInBrowser(url),
    fetch: (input, init) => fetch(input, init),
    storage: window.localStorage,
  };
}
