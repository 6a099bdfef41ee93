import type { FailRule, FailureSwitches } from './failures.js';
import type { RequestLogEntry } from './service.js';
import type { AccountStore, Session, SyncRecord, User, VaultInfo } from './store.js';

/** What tests may change and look at; a user id left out means the current user. */
export interface Controls {
  /** The user that the next sign-ins sign in. */
  setUser(user: User): void;
  /** The next `count` sign-ins are declined (the browser gets error=access_denied). */
  declineSignIn(count?: number): void;
  /** Every access token issued so far is expired; refreshing gives new ones. */
  expireAccessTokens(): void;
  failNext(rule: FailRule): void;
  clearFailures(): void;
  vault(userId?: string): VaultInfo | null;
  /** The stored records of an app, in cursor order. */
  records(app: string, userId?: string): SyncRecord[];
  settings(app: string, userId?: string): unknown;
  /** Removes the user's vault with the records and settings sealed by it. */
  dropVault(userId?: string): void;
  /** Sign-in sessions without their token hashes. */
  sessions(): Omit<Session, 'refreshHash'>[];
  /** Every request answered (or dropped) so far, oldest first. */
  requests(): RequestLogEntry[];
  /** Back to an empty service: no data, sessions, failures, declines or log; the first user again. */
  reset(): void;
}

export const controlNames: readonly string[] = [
  'setUser',
  'declineSignIn',
  'expireAccessTokens',
  'failNext',
  'clearFailures',
  'vault',
  'records',
  'settings',
  'dropVault',
  'sessions',
  'requests',
  'reset',
] satisfies (keyof Controls)[];

interface ControlDeps {
  store: AccountStore;
  failures: FailureSwitches;
  log: RequestLogEntry[];
  decline: (count: number) => void;
  reset: () => void;
}

export function createControls({ store, failures, log, decline, reset }: ControlDeps): Controls {
  const who = (userId?: string) => userId ?? store.currentUser.id;
  return {
    setUser: (user) => {
      if (typeof user?.id !== 'string' || typeof user.displayName !== 'string') {
        throw new Error('A user needs id and displayName.');
      }
      store.setUser(user);
    },
    declineSignIn: (count = 1) => {
      if (!Number.isSafeInteger(count) || count < 1) throw new Error('A count must be a whole number of at least 1.');
      decline(count);
    },
    expireAccessTokens: () => store.expireAccessTokens(),
    failNext: (rule) => failures.arm(rule),
    clearFailures: () => failures.clear(),
    vault: (userId) => structuredClone(store.vault(who(userId))),
    records: (app, userId) => store.allRecords(who(userId), app),
    settings: (app, userId) => store.settings(who(userId), app),
    dropVault: (userId) => store.dropVault(who(userId)),
    sessions: () => store.sessionList().map(({ refreshHash: _, ...session }) => session),
    requests: () => log.map((entry) => ({ ...entry })),
    reset: () => {
      store.reset();
      failures.clear();
      log.length = 0;
      reset();
    },
  };
}
