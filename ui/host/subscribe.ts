// Event subscriptions that callers can end before the host has confirmed them.
import { loadEventModule } from './lazy';

// Subscribes at once and returns the unsubscribe function, which also ends a subscription that
// completes later. A refused subscription leaves nothing to undo, so its failure is dropped.
// `onActive` runs once the host delivers the event to this page.
export function subscribeNow<T>(event: string, handler: (payload: T) => void, onActive?: () => void): () => void {
  let cancelled = false;
  let unlisten: (() => void) | undefined;
  loadEventModule()
    .then(({ listen }) =>
      listen<T>(event, ({ payload }) => {
        if (!cancelled) handler(payload);
      }),
    )
    .then(
      (stop) => {
        if (cancelled) {
          stop();
          return;
        }
        unlisten = stop;
        onActive?.();
      },
      () => undefined,
    );
  return () => {
    cancelled = true;
    unlisten?.();
  };
}
