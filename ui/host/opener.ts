// Loaded on first use: hands addresses to the system.
import { hostInvoke } from './invoke';

// Opens the address with the desktop's default handler; the host refuses addresses outside the
// opener's scope with "Not allowed to open url <url>".
export async function openInBrowser(url: string): Promise<void> {
  await hostInvoke('plugin:opener|open_url', { url });
}
