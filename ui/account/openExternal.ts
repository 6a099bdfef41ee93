import { loadOpenerModule } from '../host';
import { hasAccountHost } from './deps';

// The default browser inside the host; otherwise, or when that fails, a new browsing context
// that cannot reach back into this page.
export async function openExternalUrl(url: string): Promise<void> {
  if (hasAccountHost()) {
    try {
      await (await loadOpenerModule()).openInBrowser(url);
      return;
    } catch {
      // Falls through to the page's own way.
    }
  }
  window.open(url, '_blank', 'noopener,noreferrer');
}
