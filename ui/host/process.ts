// The host's process area.
import { hostInvoke } from './invoke';

// The host answers, then replaces this run with a fresh start of the executable.
export async function restartApp(): Promise<void> {
  await hostInvoke('plugin:process|restart');
}
