import { useEffect, useRef, useSyncExternalStore } from 'react';

import { accountClient } from './client';
import { hasAccountHost, loadAccountDeps } from './deps';
import type { AccountConfig, AccountState } from './types';

type ExtraConfig = Partial<Pick<AccountConfig, 'syncPrefs' | 'origin'>>;

function sameList(a: readonly unknown[], b: readonly unknown[]): boolean {
  return a.length === b.length && a.every((value, i) => Object.is(value, b[i]));
}

// Starts the page's account client on the first mount (inside the host only) and reports every
// later change of `changes` as a local preference change.
export function useAccountInit(
  appId: string,
  keys: string[],
  changes: readonly unknown[],
  onApplied: (values: Record<string, string>) => void,
  extra: ExtraConfig = {},
): void {
  const latestOnApplied = useRef(onApplied);
  const started = useRef(false);
  const previousChanges = useRef(changes);

  useEffect(() => {
    latestOnApplied.current = onApplied;
  });

  useEffect(() => {
    if (started.current) return;
    started.current = true;
    if (!hasAccountHost()) return;
    void accountClient.init(
      { appId, keys, onApplied: (values) => latestOnApplied.current(values), ...extra },
      loadAccountDeps(),
    );
    // Only the first mount starts the client.
  }, []);

  useEffect(() => {
    const before = previousChanges.current;
    previousChanges.current = changes;
    if (!sameList(before, changes)) accountClient.notifyLocalChange();
    // The change list is the dependency list itself.
  }, changes);
}

export function useAccountState(): AccountState {
  return useSyncExternalStore(
    (onChange) => accountClient.subscribe(onChange),
    () => accountClient.getState(),
  );
}
