// Files handed to the running program: the host keeps their paths and says so with "app-open-path".
import { loadEventModule } from '../host';

const OPEN_PATH_EVENT = 'app-open-path';

// Subscribes at once; the returned function also ends a subscription that completes later.
export function onOpenPathRequests(handler: () => void): () => void {
  let cancelled = false;
  let unlisten: (() => void) | undefined;
  loadEventModule()
    .then(({ listen }) =>
      listen(OPEN_PATH_EVENT, () => {
        if (!cancelled) handler();
      }),
    )
    .then(
      (stop) => {
        if (cancelled) stop();
        else unlisten = stop;
      },
      // A refused subscription leaves nothing to undo; background failures are not shown.
      () => undefined,
    );
  return () => {
    cancelled = true;
    unlisten?.();
  };
}
