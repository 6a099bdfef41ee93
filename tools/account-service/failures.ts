/** A switch that makes the next requests fail: a status with an optional `error` text, or no answer at all. */
export interface FailRule {
  /** The status to answer; ignored with `drop`. */
  status?: number;
  /** Close the connection without an answer. */
  drop?: boolean;
  /** How many requests it takes; "all" (or Infinity) until cleared. Default 1. */
  count?: number | 'all';
  /** Only requests to this path; a path that ends in "/" takes every path below it. */
  path?: string;
  /** Only requests with this method. */
  method?: string;
  /** The `error` text of the answer's body. */
  error?: string;
}

export type Failure = { drop: true } | { drop: false; status: number; error?: string };

interface ArmedRule {
  rule: FailRule;
  failure: Failure;
  left: number;
}

function matches(rule: FailRule, method: string, path: string): boolean {
  if (rule.method !== undefined && rule.method.toUpperCase() !== method) return false;
  if (rule.path === undefined) return true;
  return rule.path.endsWith('/') ? path.startsWith(rule.path) : path === rule.path;
}

/** Armed failure switches, taken in the order they were armed. */
export class FailureSwitches {
  private rules: ArmedRule[] = [];

  arm(rule: FailRule): void {
    const count = rule.count === 'all' ? Number.POSITIVE_INFINITY : (rule.count ?? 1);
    if (!(count >= 1)) throw new Error('A failure count must be at least 1.');
    let failure: Failure;
    if (rule.drop) failure = { drop: true };
    else if (rule.status !== undefined && Number.isInteger(rule.status) && rule.status >= 100 && rule.status <= 599) {
      failure = { drop: false, status: rule.status, ...(rule.error === undefined ? {} : { error: rule.error }) };
    } else throw new Error('A failure needs a status from 100 to 599, or drop.');
    this.rules.push({ rule: { ...rule }, failure, left: count });
  }

  clear(): void {
    this.rules = [];
  }

  /** The failure for this request, if one is armed; it uses up one of the switch's count. */
  take(method: string, path: string): Failure | null {
    const armed = this.rules.find((entry) => matches(entry.rule, method, path));
    if (!armed) return null;
    armed.left -= 1;
    if (armed.left <= 0) this.rules.splice(this.rules.indexOf(armed), 1);
    return armed.failure;
  }
}
