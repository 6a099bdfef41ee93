import { randomToken, sha256Base64Url } from './encoding.js';
import { loadState, saveState, type SavedState } from './state-file.js';

export interface User {
  id: string;
  displayName: string;
}

export interface SealedBox {
  iv: string;
  ct: string;
}

export interface VaultInfo {
  id: string;
  salt: string;
  kdf: { name: string; iterations: number };
  check: SealedBox;
}

export interface SyncRecord {
  rid: string;
  updatedAt: number;
  vid: string;
  iv: string;
  ct: string;
}

export interface TokenResponse {
  access_token: string;
  refresh_token: string;
  expires_in: number;
  user: User;
}

export interface SignInRequest {
  userId: string;
  app: string;
  redirectUri: string;
  challenge: string;
  device: string;
}

/** Null stands for a member that was missing or malformed; it never matches. */
export interface CodeExchange {
  code: string;
  verifier: string | null;
  redirectUri: string | null;
  app: string | null;
}

export interface RecordsPage {
  records: SyncRecord[];
  next: string;
  more: boolean;
}

export type PushResult = { rid: string; status: 'ok' | 'stale' };

export interface Session {
  id: string;
  userId: string;
  app: string;
  device: string;
  refreshHash: string;
  revoked: boolean;
}

interface StoredRecord {
  seq: number;
  record: SyncRecord;
}

interface Account {
  vault: VaultInfo | null;
  records: Map<string, Map<string, StoredRecord>>;
  settings: Map<string, unknown>;
}

export interface StoreOptions {
  user: User;
  accessTokenSeconds: number;
  now: () => number;
  dataFile?: string;
}

/** Accounts, sign-in sessions and tokens. Tokens and codes are kept as hashes only. */
export class AccountStore {
  private users = new Map<string, User>();
  private currentUserId = '';
  private sessions = new Map<string, Session>();
  private refreshIndex = new Map<string, string>();
  private accessGrants = new Map<string, { sessionId: string; exp: number }>();
  private codes = new Map<string, SignInRequest>();
  private accounts = new Map<string, Account>();
  private seq = 0;

  constructor(private readonly options: StoreOptions) {
    const saved = options.dataFile === undefined ? null : loadState(options.dataFile);
    if (saved) this.restore(saved);
    else this.setUser(options.user);
  }

  get currentUser(): User {
    return this.users.get(this.currentUserId) ?? this.options.user;
  }

  setUser(user: User): void {
    this.users.set(user.id, { id: user.id, displayName: user.displayName });
    this.currentUserId = user.id;
    this.save();
  }

  issueCode(request: SignInRequest): string {
    const code = randomToken();
    this.codes.set(sha256Base64Url(code), request);
    return code;
  }

  /** A code is good for one exchange, whether that exchange succeeds or not. */
  exchangeCode(exchange: CodeExchange): TokenResponse | null {
    const key = sha256Base64Url(exchange.code);
    const request = this.codes.get(key);
    if (!request) return null;
    this.codes.delete(key);
    const matches =
      request.redirectUri === exchange.redirectUri &&
      request.app === exchange.app &&
      exchange.verifier !== null &&
      sha256Base64Url(exchange.verifier) === request.challenge;
    if (!matches) return null;
    const session: Session = {
      id: randomToken(16),
      userId: request.userId,
      app: request.app,
      device: request.device,
      refreshHash: '',
      revoked: false,
    };
    this.sessions.set(session.id, session);
    return this.issueTokens(session);
  }

  /** Rotates: the refresh token given is spent, a new one comes back. */
  refresh(refreshToken: string): TokenResponse | null {
    const hash = sha256Base64Url(refreshToken);
    const sessionId = this.refreshIndex.get(hash);
    const session = sessionId === undefined ? undefined : this.sessions.get(sessionId);
    if (!session || session.revoked) return null;
    this.refreshIndex.delete(hash);
    return this.issueTokens(session);
  }

  /** The user id of a valid access token, else null. */
  authenticate(accessToken: string): string | null {
    const grant = this.accessGrants.get(sha256Base64Url(accessToken));
    const session = grant && this.sessions.get(grant.sessionId);
    if (!grant || !session || session.revoked || grant.exp <= this.options.now()) return null;
    return session.userId;
  }

  /** Ends the token's session; an expired token still names its session. */
  logout(accessToken: string): boolean {
    const grant = this.accessGrants.get(sha256Base64Url(accessToken));
    const session = grant && this.sessions.get(grant.sessionId);
    if (!session || session.revoked) return false;
    session.revoked = true;
    this.refreshIndex.delete(session.refreshHash);
    for (const [hash, other] of this.accessGrants) if (other.sessionId === session.id) this.accessGrants.delete(hash);
    this.save();
    return true;
  }

  expireAccessTokens(): void {
    for (const grant of this.accessGrants.values()) grant.exp = Number.NEGATIVE_INFINITY;
  }

  sessionList(): Session[] {
    return [...this.sessions.values()].map((session) => ({ ...session }));
  }

  vault(userId: string): VaultInfo | null {
    return this.accounts.get(userId)?.vault ?? null;
  }

  /** The new vault's id, or null when the user has one already. */
  createVault(userId: string, input: Omit<VaultInfo, 'id'>): string | null {
    const account = this.account(userId);
    if (account.vault) return null;
    const id = randomToken(16);
    account.vault = {
      id,
      salt: input.salt,
      kdf: { name: input.kdf.name, iterations: input.kdf.iterations },
      check: { iv: input.check.iv, ct: input.check.ct },
    };
    this.save();
    return id;
  }

  /** Ends the user's encrypted sync as a reset would: vault, records and settings go. */
  dropVault(userId: string): void {
    this.accounts.delete(userId);
    this.save();
  }

  /** Records changed after the cursor, oldest change first; the cursor is a change number. */
  pullRecords(userId: string, app: string, since: number, limit: number): RecordsPage {
    const stored = [...(this.accounts.get(userId)?.records.get(app)?.values() ?? [])]
      .filter((entry) => entry.seq > since)
      .sort((a, b) => a.seq - b.seq);
    const page = stored.slice(0, limit);
    const last = page[page.length - 1];
    return {
      records: page.map((entry) => ({ ...entry.record })),
      next: String(last ? last.seq : since),
      more: stored.length > page.length,
    };
  }

  /**
   * Keeps each record unless the stored one of the same rid is newer by `updatedAt`; an equal time replaces.
   * Null when a record is sealed for another vault than the user's.
   */
  pushRecords(userId: string, app: string, records: SyncRecord[]): PushResult[] | null {
    const vault = this.vault(userId);
    if (!vault || records.some((record) => record.vid !== vault.id)) return null;
    const account = this.account(userId);
    let byRid = account.records.get(app);
    if (!byRid) account.records.set(app, (byRid = new Map()));
    const results = records.map((record): PushResult => {
      const stored = byRid.get(record.rid);
      if (stored && stored.record.updatedAt > record.updatedAt) return { rid: record.rid, status: 'stale' };
      byRid.set(record.rid, { seq: ++this.seq, record: { ...record } });
      return { rid: record.rid, status: 'ok' };
    });
    this.save();
    return results;
  }

  allRecords(userId: string, app: string): SyncRecord[] {
    return this.pullRecords(userId, app, 0, Number.POSITIVE_INFINITY).records;
  }

  settings(userId: string, app: string): unknown {
    return structuredClone(this.accounts.get(userId)?.settings.get(app) ?? null);
  }

  /** False when the data is sealed for another vault than the user's. */
  putSettings(userId: string, app: string, data: { vid: string }): boolean {
    const vault = this.vault(userId);
    if (!vault || data.vid !== vault.id) return false;
    this.account(userId).settings.set(app, structuredClone(data));
    this.save();
    return true;
  }

  reset(): void {
    this.users.clear();
    this.sessions.clear();
    this.refreshIndex.clear();
    this.accessGrants.clear();
    this.codes.clear();
    this.accounts.clear();
    this.seq = 0;
    this.setUser(this.options.user);
  }

  private issueTokens(session: Session): TokenResponse {
    const access = randomToken();
    const refresh = randomToken();
    const seconds = this.options.accessTokenSeconds;
    this.accessGrants.set(sha256Base64Url(access), { sessionId: session.id, exp: this.options.now() + seconds * 1000 });
    session.refreshHash = sha256Base64Url(refresh);
    this.refreshIndex.set(session.refreshHash, session.id);
    this.save();
    const user = this.users.get(session.userId) ?? { id: session.userId, displayName: session.userId };
    return { access_token: access, refresh_token: refresh, expires_in: seconds, user: { ...user } };
  }

  private account(userId: string): Account {
    let account = this.accounts.get(userId);
    if (!account) this.accounts.set(userId, (account = { vault: null, records: new Map(), settings: new Map() }));
    return account;
  }

  private save(): void {
    if (this.options.dataFile === undefined) return;
    saveState(this.options.dataFile, {
      version: 1,
      seq: this.seq,
      currentUserId: this.currentUserId,
      users: [...this.users.values()],
      sessions: [...this.sessions.values()],
      accounts: [...this.accounts].map(([userId, account]) => ({
        userId,
        vault: account.vault,
        records: [...account.records].map(([app, byRid]) => ({ app, entries: [...byRid.values()] })),
        settings: [...account.settings].map(([app, data]) => ({ app, data })),
      })),
    });
  }

  private restore(saved: SavedState): void {
    this.seq = saved.seq;
    for (const user of saved.users) this.users.set(user.id, user);
    this.currentUserId = saved.currentUserId;
    for (const session of saved.sessions) {
      this.sessions.set(session.id, session);
      if (!session.revoked) this.refreshIndex.set(session.refreshHash, session.id);
    }
    for (const savedAccount of saved.accounts) {
      const account = this.account(savedAccount.userId);
      account.vault = savedAccount.vault;
      for (const { app, entries } of savedAccount.records)
        account.records.set(app, new Map(entries.map((entry) => [entry.record.rid, entry])));
      for (const { app, data } of savedAccount.settings) account.settings.set(app, data);
    }
  }
}
