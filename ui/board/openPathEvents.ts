// Files handed to the running program: the host keeps their paths and says so with "app-open-path".
import { subscribeNow } from '../host';

const OPEN_PATH_EVENT = 'app-open-path';

// The payload is not read: the paths are taken from the host. `onActive` runs once the
// subscription is in place.
export function onOpenPathRequests(handler: () => void, onActive?: () => void): () => void {
  return subscribeNow(OPEN_PATH_EVENT, () => handler(), onActive);
}
