import { currentBridge, NO_HOST_ERROR, type HostEvent } from './bridge';

export type UnlistenFn = () => void;

// Subscribes a handler to a named host event; the promise gives the unsubscribe function.
export async function hostListen<T = unknown>(
  event: string,
  handler: (event: HostEvent<T>) => void,
): Promise<UnlistenFn> {
  const bridge = currentBridge();
  if (!bridge) throw NO_HOST_ERROR;
  let active = true;
  const id = await bridge.listen(event, (received) => {
    if (active) handler(received as HostEvent<T>);
  });
  return () => {
    if (!active) return;
    active = false;
    // A refused unlisten leaves nothing to undo: the handler above is already silenced.
    bridge.unlisten(event, id).catch(() => undefined);
  };
}
