// The host-only start-up of the board: windows open at the last run come back, and files handed
// to the program (before the page started, or while it runs) go to the import queue.
import { useEffect, useRef } from 'react';

import { hasNativeHost } from '../host';
import { takePendingOpen } from '../note-files/noteFileHost';
import { reopenOpenNotes } from './noteOpening';
import { onOpenPathRequests } from './openPathEvents';

export function useReopenOpenNotes(): void {
  // Once per page, also where a development build mounts the board twice.
  const started = useRef(false);
  useEffect(() => {
    if (!hasNativeHost() || started.current) return;
    started.current = true;
    // A failure ends the reopening; nothing is shown.
    reopenOpenNotes().catch(() => undefined);
  }, []);
}

export function usePendingOpenImports(importPaths: (paths: string[]) => Promise<void>): void {
  useEffect(() => {
    if (!hasNativeHost()) return;
    // The host hands each path out once, so overlapping takes never import a file twice.
    const take = () =>
      takePendingOpen().then(
        (paths) => (paths.length > 0 ? importPaths(paths) : undefined),
        () => undefined,
      );
    void take();
    // A path handed over after that first take but before the subscription was in place would
    // otherwise wait for the next launch, so it is taken once more then.
    return onOpenPathRequests(
      () => void take(),
      () => void take(),
    );
  }, [importPaths]);
}
