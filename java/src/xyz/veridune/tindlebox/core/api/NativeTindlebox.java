package xyz.veridune.tindlebox.core.api;

import java.util.Objects;
import java.util.function.Supplier;
import xyz.veridune.tindlebox.core.CoreErrorKind;
import xyz.veridune.tindlebox.core.NativeCore;

/**
 * The library's {@link Tindlebox}: each method checks its arguments for the app's own mistakes,
 * calls {@link NativeCore} and reads its result into the value classes. NativeCore stays the
 * library's low-level contract; its Javadoc has what every method here inherits (the order in
 * which arguments are checked, the native memory a call takes). Stateless: the one unlocked vault
 * lives in the library.
 */
final class NativeTindlebox implements Tindlebox {
  static final NativeTindlebox INSTANCE = new NativeTindlebox();

  private NativeTindlebox() {}

  @Override
  public String newRecoveryKey() throws CoreException {
    return Documents.required(call(NativeCore::nativeGenerateRecoveryKey));
  }

  @Override
  public byte[] createVault(byte[] masterPassword, String recoveryKey) throws CoreException {
    Objects.requireNonNull(masterPassword, "masterPassword");
    Objects.requireNonNull(recoveryKey, "recoveryKey");
    return Documents.required(
        call(() -> NativeCore.nativeCreateVault(masterPassword, recoveryKey)));
  }

  @Override
  public VaultSummary unlock(byte[] masterPassword, String recoveryKey, byte[] vaultFile)
      throws CoreException {
    Objects.requireNonNull(masterPassword, "masterPassword");
    Objects.requireNonNull(recoveryKey, "recoveryKey");
    Objects.requireNonNull(vaultFile, "vaultFile");
    return Documents.summary(
        call(() -> NativeCore.nativeUnlockVault(masterPassword, recoveryKey, vaultFile)));
  }

  @Override
  public VaultSummary openWithDeviceKey(DeviceKey deviceKey, byte[] vaultFile)
      throws CoreException {
    // The holder's own array: the library copies it and leaves it as it was.
    final byte[] key = Objects.requireNonNull(deviceKey, "deviceKey").held();
    Objects.requireNonNull(vaultFile, "vaultFile");
    return Documents.summary(call(() -> NativeCore.nativeOpenWithDek(key, vaultFile)));
  }

  @Override
  public DeviceKey exportDeviceKey() throws CoreException {
    // A new array that nothing else holds: the holder takes it over.
    return DeviceKey.owning(Documents.required(call(NativeCore::nativeExportDek)));
  }

  @Override
  public VaultSummary summary() throws CoreException {
    return Documents.summary(call(NativeCore::nativeSummary));
  }

  @Override
  public byte[] addEntry(String name, String chainId, byte[] phrase) throws CoreException {
    Objects.requireNonNull(name, "name");
    Objects.requireNonNull(chainId, "chainId");
    Objects.requireNonNull(phrase, "phrase");
    return Documents.required(call(() -> NativeCore.nativeAddEntry(name, chainId, phrase)));
  }

  @Override
  public byte[] deleteEntry(String entryId) throws CoreException {
    Objects.requireNonNull(entryId, "entryId");
    return Documents.required(call(() -> NativeCore.nativeDeleteEntry(entryId)));
  }

  @Override
  public RevealedWord revealWord(String entryId, int position) throws CoreException {
    Objects.requireNonNull(entryId, "entryId");
    final byte[] result;
    try {
      result = NativeCore.nativeRevealWord(entryId, position);
    } catch (IllegalStateException e) {
      throw callerMistakeOr(CoreException.of(e), "position " + position);
    }
    return new RevealedWord(Documents.required(result));
  }

  @Override
  public MnemonicValidation validateMnemonic(byte[] phrase) throws CoreException {
    Objects.requireNonNull(phrase, "phrase");
    return Documents.validation(call(() -> NativeCore.nativeValidateMnemonic(phrase)));
  }

  @Override
  public SecurityInfo securityInfo(byte[] vaultFile) throws CoreException {
    Objects.requireNonNull(vaultFile, "vaultFile");
    return Documents.securityInfo(call(() -> NativeCore.nativeSecurityInfo(vaultFile)));
  }

  @Override
  public VaultId vaultId(byte[] vaultFile) throws CoreException {
    Objects.requireNonNull(vaultFile, "vaultFile");
    return Documents.vaultId(call(() -> NativeCore.nativeVaultId(vaultFile)));
  }

  @Override
  public QrMatrix qrMatrix(String text) throws CoreException {
    Objects.requireNonNull(text, "text");
    final String matrix;
    try {
      matrix = NativeCore.nativeQrMatrix(text);
    } catch (IllegalStateException e) {
      // The text's length is the only input the core refuses, and the length is the app's.
      throw callerMistakeOr(CoreException.of(e), "text of " + text.length() + " characters");
    }
    return Documents.qrMatrix(matrix);
  }

  @Override
  public void lock() {
    NativeCore.nativeLock();
  }

  @Override
  public boolean isUnlocked() {
    return NativeCore.nativeIsUnlocked();
  }

  @Override
  public String version() throws CoreException {
    return Documents.required(call(NativeCore::nativeCoreVersion));
  }

  /** Runs one call of NativeCore, turning its failure into the core's {@link CoreException}. */
  private static <T> T call(Supplier<T> nativeCall) throws CoreException {
    try {
      return nativeCall.get();
    } catch (IllegalStateException e) {
      throw CoreException.of(e);
    }
  }

  /**
   * An {@code INVALID_INPUT} of the core about an argument the app's code chose (a word position,
   * the length of a QR text) is the app's mistake: an {@link IllegalArgumentException} with the
   * core's message and what was passed (never the text itself, which may be a recovery key).
   * Anything else stays the core's failure.
   */
  private static CoreException callerMistakeOr(CoreException failure, String argument) {
    if (failure.getKind() == CoreErrorKind.INVALID_INPUT) {
      throw new IllegalArgumentException(failure.getMessage() + " (" + argument + ")", failure);
    }
    return failure;
  }
}
