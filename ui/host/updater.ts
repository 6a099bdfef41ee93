// The host's updater: the feed check and the download with install of an offered update.
import { hostInvoke } from './invoke';
import { hostListen } from './listen';

export interface UpdateInfo {
  version: string;
  currentVersion: string;
  date: string | null;
  body: string | null;
  rawJson: unknown;
  rid: number;
}

export type UpdateProgress =
  | { event: 'Started'; data: { contentLength?: number | null } }
  | { event: 'Progress'; data: { chunkLength: number } }
  | { event: 'Finished' };

// Null when the feed offers nothing newer than the running version.
export function checkForUpdate(): Promise<UpdateInfo | null> {
  return hostInvoke<UpdateInfo | null>('plugin:updater|check', {});
}

let installCount = 0;

// Each install listens on its own event name so that two calls never hear each other's progress.
export async function installUpdate(update: UpdateInfo, onProgress: (progress: UpdateProgress) => void): Promise<void> {
  installCount += 1;
  const event = `updater-progress-${installCount}`;
  const unlisten = await hostListen<UpdateProgress>(event, (received) => onProgress(received.payload));
  try {
    await hostInvoke('plugin:updater|download_and_install', { rid: update.rid, event });
  } finally {
    unlisten();
  }
}
